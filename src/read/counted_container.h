// Counted containers: an element whose `Total` says how many members it
// must hold (Segments, PyFunctions, TFDS, RefDicts, Request, Respon, and the
// Steps of a regulation).
//
// They all read the same way and differ only in names and messages, so one
// routine reads them and the tables in the readers say the rest. The
// routine also prints the lines every reader shares.
#ifndef ZEMC_READ_COUNTED_CONTAINER_H_
#define ZEMC_READ_COUNTED_CONTAINER_H_

#include <cstdint>

#include "read/reader_context.h"
#include "model/project.h"
#include "xml/navigation.h"
#include "xml/xml_element.h"

namespace zemc {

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
int ReadCountedMembers(ReaderContext& ctx, const XmlElement* container,
                       const char* member, uint32_t total, uint32_t* count,
                       const MemberMessages& messages, uint32_t ownerIndex,
                       ReadMember read) {
  *count = 0;
  if (total == 0) return 1;
  XmlElement element = EmptyElement();
  while (NextChild(container, &element, member) == 0) {
    // A failure inside a member is located at the member itself (a Field,
    // say), where the user has to type, not at the record around it.
    ElementScope scope = ctx.Scope(&element);
    if (!read(&element, *count)) {
      ctx.diag.Report(messages.memberFailed, *count);
      break;
    }
    ++*count;
  }
  if (*count != total) {
    ctx.diag.Report(messages.totalIncorrect, ownerIndex);
    return 0;
  }
  if (ctx.MemoryRefused()) return 0;
  ctx.diag.FailureTolerated();
  return 1;
}

// Finds the container inside `parent` and reads it into a new list, which
// is attached to *list only when the count matches. read(element, index)
// returns the completed record or null; records join the list newest
// first.
template <class T, class ReadRecord>
int ReadCountedContainer(ReaderContext& ctx, const XmlElement* parent,
                         const ContainerSpec& spec, uint32_t ownerIndex,
                         MemberList<T>** list, ReadRecord read) {
  XmlElement container = EmptyElement();
  if (FindFirstChild(parent, &container, spec.container) != 0) {
    ctx.diag.Report(spec.missing, ownerIndex);
    return 0;
  }
  auto* members = ctx.pool.New<MemberList<T>>();
  if (members == nullptr) {
    ctx.diag.Report(spec.allocFailed);
    return 0;
  }
  members->Total =
      static_cast<uint32_t>(ctx.ReadChildInteger(&container, "Total"));
  auto push = [&](const XmlElement* element, uint32_t index) {
    T* record = read(element, index);
    if (record == nullptr) return false;
    record->Next = members->First;
    members->First = record;
    return true;
  };
  if (!ReadCountedMembers(ctx, &container, spec.member, members->Total,
                          &members->Count, spec.messages, ownerIndex, push)) {
    return 0;
  }
  *list = members;
  return 1;
}

}  // namespace zemc

#endif  // ZEMC_READ_COUNTED_CONTAINER_H_
