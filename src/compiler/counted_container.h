// Counted containers: an element whose `Total` says how many members it
// must hold (Segments, PyFunctions, TFDS, RefDicts, Request, Respon, and the
// Steps of a regulation).
//
// They all read the same way and differ only in names and messages, so one
// routine reads them and the tables in the readers say the rest. The
// routine also prints the lines every reader shares.
#ifndef ZEMC_COMPILER_COUNTED_CONTAINER_H_
#define ZEMC_COMPILER_COUNTED_CONTAINER_H_

#include <cstdint>

#include "compiler/compiler_base.h"
#include "model/project.h"
#include "xml/navigation.h"
#include "xml/xml_element.h"

namespace zemc {

// A zero-filled record from the pool, or null after the allocation line of
// the site.
template <class T, Msg kAllocFailed>
T* NewRecord(CompilerBase& compiler) {
  T* record = compiler.pool.New<T>();
  if (record == nullptr) compiler.Report<kAllocFailed>();
  return record;
}

// What a container prints once its members have been visited:
// `memberFailed` names the number of members read so far,
// `totalIncorrect` the index of the container's owner.
struct MemberMessages {
  IndexedMessage memberFailed;
  IndexedMessage totalIncorrect;
};

// A container whose members become a MemberList. `missing` names the
// owner's index.
struct ContainerSpec {
  const char* container;  // the container element, e.g. "Segments"
  const char* member;     // its member elements, e.g. "Segment"
  IndexedMessage missing;
  MessageOf<> allocFailed;  // the MemberList
  MemberMessages messages;
};

// Visits the `member` elements of `container` in document order while
// `total` is nonzero, calling read(element, index) with the number read so
// far as the index. A failed member ends the visit with its line; members
// beyond `total` are read too, so that the count check below sees them.
// 1 when *count equals total afterwards, unless memory ran out: a member
// beyond `total` lost that way is no document fault to overlook.
template <class ReadMember>
int ReadCountedMembers(CompilerBase& compiler, const XmlElement* container,
                       const char* member, uint32_t total, uint32_t* count,
                       const MemberMessages& messages, uint32_t ownerIndex,
                       ReadMember read) {
  *count = 0;
  if (total == 0) return 1;
  XmlElement element = EmptyElement();
  while (NextChild(container, &element, member) == 0) {
    // A failure inside a member is located at the member itself (a Field,
    // say), where the user has to type, not at the record around it.
    ElementScope scope(compiler, &element);
    if (!read(&element, *count)) {
      compiler.Report(messages.memberFailed, *count);
      break;
    }
    ++*count;
  }
  if (*count != total) {
    compiler.Report(messages.totalIncorrect, ownerIndex);
    return 0;
  }
  if (compiler.MemoryRefused()) return 0;
  compiler.FailureTolerated();
  return 1;
}

// Finds the container inside `parent` and reads it into a new list, which
// is attached to *list only when the count matches. read(element, index)
// returns the completed record or null; records join the list newest
// first.
template <class T, class ReadRecord>
int ReadCountedContainer(CompilerBase& compiler, const XmlElement* parent,
                         const ContainerSpec& spec, uint32_t ownerIndex,
                         MemberList<T>** list, ReadRecord read) {
  XmlElement container = EmptyElement();
  if (FindFirstChild(parent, &container, spec.container) != 0) {
    compiler.Report(spec.missing, ownerIndex);
    return 0;
  }
  auto* members = compiler.pool.New<MemberList<T>>();
  if (members == nullptr) {
    compiler.Report(spec.allocFailed);
    return 0;
  }
  members->Total =
      static_cast<uint32_t>(compiler.ReadChildInteger(&container, "Total"));
  auto push = [&](const XmlElement* element, uint32_t index) {
    T* record = read(element, index);
    if (record == nullptr) return false;
    record->Next = members->First;
    members->First = record;
    return true;
  };
  if (!ReadCountedMembers(compiler, &container, spec.member, members->Total,
                          &members->Count, spec.messages, ownerIndex, push)) {
    return 0;
  }
  *list = members;
  return 1;
}

}  // namespace zemc

#endif  // ZEMC_COMPILER_COUNTED_CONTAINER_H_
