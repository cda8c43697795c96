// Counted containers: an element whose `Total` says how many members it
// must hold (Segments, PyFunctions, TFDS, RefDicts, Request, Respon, and the
// Steps of a regulation).
//
// They all read the same way and differ only in names, message texts and
// codes, so one routine reads them and the tables in the readers say the
// rest. The routine also prints the lines every reader shares.
#ifndef ZEMC_COMPILER_COUNTED_CONTAINER_H_
#define ZEMC_COMPILER_COUNTED_CONTAINER_H_

#include <cstdint>

#include "compiler/compiler_base.h"
#include "compiler/model.h"
#include "xml/navigation.h"
#include "xml/xml_element.h"

namespace zemc {

constexpr char kAllocateFailure[] =
    "ERROR: CODE=%u DESP=Allocate Memory failure!\n";

// A zero-filled record from the pool, or null after the allocation line
// with the site's code.
template <class T>
T* NewRecord(CompilerBase& compiler, uint32_t allocCode) {
  T* record = compiler.pool.New<T>();
  if (record == nullptr) compiler.Print(kAllocateFailure, allocCode);
  return record;
}

// Prints a failure line that names one number (an index or an Id). Some of
// the document's messages carry a code and some do not: `code` 0 means the
// text has no code, so the number is its first value. A text that shows
// fewer values than it is given ignores the rest, as printf does.
inline void PrintFailure(CompilerBase& compiler, const char* format,
                         uint32_t code, uint32_t number) {
  if (code == 0) {
    compiler.Print(format, number);
    return;
  }
  compiler.Print(format, code, number);
}

// What a container prints once its members have been visited. Both texts
// take the code first; `memberFailed` then takes the number of members read
// so far, `totalIncorrect` the index of the container's owner.
struct MemberMessages {
  const char* memberFailed;
  uint32_t memberFailedCode;
  const char* totalIncorrect;
  uint32_t totalCode;
};

// A container whose members become a MemberList. `missing` takes the code
// and the owner's index.
struct ContainerSpec {
  const char* container;  // the container element, e.g. "Segments"
  const char* member;     // its member elements, e.g. "Segment"
  const char* missing;
  uint32_t missingCode;
  uint32_t allocCode;  // the MemberList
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
    if (!read(&element, *count)) {
      compiler.Print(messages.memberFailed, messages.memberFailedCode, *count);
      break;
    }
    ++*count;
  }
  if (*count != total) {
    compiler.Print(messages.totalIncorrect, messages.totalCode, ownerIndex);
    return 0;
  }
  return compiler.MemoryRefused() ? 0 : 1;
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
    compiler.Print(spec.missing, spec.missingCode, ownerIndex);
    return 0;
  }
  auto* members = NewRecord<MemberList<T>>(compiler, spec.allocCode);
  if (members == nullptr) return 0;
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
