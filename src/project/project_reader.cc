/*
 * Turns a Project document into the linked records of the model, from the root down: ReadProject
 * reads the head and hands the segments on, and each level reads its own texts before it descends
 * into its containers. The context is shared by the whole descent and carries the pool, the
 * message output, the position of the current element and the memory state. A reader that fails
 * returns null or false, and its callers add their own lines on the way up, so the messages run
 * from the innermost cause outwards. Nothing here frees a record after a failure.
 */
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/python_text.h"
#include "read/counted_container.h"
#include "model/project.h"
#include "project/project_reader.h"
#include "project/regulation_reader.h"
#include "xml/navigation.h"
#include "xml/value_readers.h"

namespace zemc {

namespace {

// A required text value of a record and the line printed when it is
// missing, which may name the record's index.
template <class T>
struct TextValue {
  const char* name;
  // A pointer to member lets a constant table say where a text goes, whatever record type T is.
  char* T::*field;
  IndexedMessage missing;
};

// Reads the texts in table order and stops at the first one missing. For a Field without Outside
// and without Desp, only the line for Outside is printed. The record then stays partly filled, so
// callers must give it up on false. N is deduced from the table, so a new entry needs no change
// here.
template <class T, size_t N>
bool ReadTextValues(ReaderContext& ctx, const XmlElement* element,
                    T* record, const TextValue<T> (&values)[N],
                    uint32_t index) {
  for (const TextValue<T>& value : values) {
    char* text = ctx.ReadChildText(element, value.name);
    if (text == nullptr) {
      ctx.diag.Report(value.missing, index);
      return false;
    }
    // The dot binds tighter than ->*, so this assigns to record->*(value.field). The record keeps
    // the pointer it was given, not a copy.
    record->*value.field = text;
  }
  return true;
}

constexpr TextValue<ProjectHead> kHeadValues[] = {
    {"Name", &ProjectHead::Name, Msg::kHeadNameMissing},
    {"Desp", &ProjectHead::Desp, Msg::kHeadDespMissing},
    {"Author", &ProjectHead::Author, Msg::kHeadAuthorMissing},
    {"CreateDate", &ProjectHead::CreateDate, Msg::kHeadCreateDateMissing},
    {"ModifyDate", &ProjectHead::ModifyDate, Msg::kHeadModifyDateMissing},
};

constexpr TextValue<Segment> kSegmentValues[] = {
    {"Name", &Segment::Name, Msg::kSegmentNameMissing},
    {"Desp", &Segment::Desp, Msg::kSegmentDespMissing},
};

// The source itself is read into Data first and decoded afterwards.
constexpr TextValue<PyFunction> kPyFunctionValues[] = {
    {"Name", &PyFunction::Name, Msg::kPyFunctionNameMissing},
    {"Desp", &PyFunction::Desp, Msg::kPyFunctionDespMissing},
    {"CreateDate", &PyFunction::CreateDate, Msg::kPyFunctionCreateDateMissing},
    {"ModifyDate", &PyFunction::ModifyDate, Msg::kPyFunctionModifyDateMissing},
    {"Data", &PyFunction::Data, Msg::kPyFunctionDataMissing},
};

constexpr TextValue<Trade> kTradeValues[] = {
    {"Name", &Trade::Name, Msg::kTradeNameMissing},
    {"Desp", &Trade::Desp, Msg::kTradeDespMissing},
    {"CreateDate", &Trade::CreateDate, Msg::kTradeCreateDateMissing},
    {"ModifyDate", &Trade::ModifyDate, Msg::kTradeModifyDateMissing},
};

constexpr TextValue<Field> kFieldValues[] = {
    {"Name", &Field::Name, Msg::kFieldNameMissing},
    {"Outside", &Field::Outside, Msg::kFieldOutsideMissing},
    {"Desp", &Field::Desp, Msg::kFieldDespMissing},
    {"Default", &Field::Default, Msg::kFieldDefaultMissing},
};

// The names of the container and of its members come first, then the messages, of which the inner
// pair concerns the members: one that failed, and a total that does not fit.
constexpr ContainerSpec kSegments = {
    "Segments", "Segment", Msg::kSegmentsMissing, Msg::kSegmentsAlloc,
    {Msg::kSegmentFailed, Msg::kSegmentsTotalIncorrect}};

constexpr ContainerSpec kPyFunctions = {
    "PyFunctions", "PyFunction", Msg::kPyFunctionsMissing,
    Msg::kPyFunctionsAlloc,
    {Msg::kPyFunctionFailed, Msg::kPyFunctionsTotalIncorrect}};

constexpr ContainerSpec kTFDS = {
    "TFDS", "Trade", Msg::kTfdsMissing, Msg::kTfdsAlloc,
    {Msg::kTradeFailed, Msg::kTfdsTotalIncorrect}};

constexpr ContainerSpec kRefDicts = {
    "RefDicts", "Context", Msg::kRefDictsMissing, Msg::kRefDictsAlloc,
    {Msg::kContextFailed, Msg::kRefDictsTotalIncorrect}};

// Request and Respon hold the same kind of member and are read by the same function; separate
// specs keep their messages apart.
constexpr ContainerSpec kRequest = {
    "Request", "Field", Msg::kRequestMissing, Msg::kRequestAlloc,
    {Msg::kRequestFieldFailed, Msg::kRequestTotalIncorrect}};

constexpr ContainerSpec kRespon = {
    "Respon", "Field", Msg::kResponMissing, Msg::kResponAlloc,
    {Msg::kResponFieldFailed, Msg::kResponTotalIncorrect}};

Field* ReadField(ReaderContext& ctx, const XmlElement* element,
                 uint32_t index) {
  auto* field = NewRecord<Field, Msg::kFieldAlloc>(ctx);
  if (field == nullptr) return nullptr;
  if (!ReadTextValues(ctx, element, field, kFieldValues, index)) {
    return nullptr;
  }
  // The integers have no message for a missing value, and no value of them fails the field.
  field->Type = ctx.ReadChildInteger(element, "Type");
  field->Length = ctx.ReadChildInteger(element, "Length");
  field->Optional = ctx.ReadChildInteger(element, "Optional");
  return field;
}

// Reference dictionaries are checked only; nothing is written for them.
Context* ReadContext(ReaderContext& ctx, const XmlElement* element,
                     uint32_t index) {
  auto* context = NewRecord<Context, Msg::kContextAlloc>(ctx);
  if (context == nullptr) return nullptr;
  // Id is the document's own number, while index is the position among the members and serves the
  // messages.
  context->Id = ctx.ReadChildInteger(element, "Id");
  // Desp is optional, but a copy lost to memory fails the context.
  context->Desp = ctx.ReadChildText(element, "Desp");
  // A null Desp without refused memory is accepted and stays null in the model, so code that uses
  // it must expect that.
  if (context->Desp == nullptr && ctx.MemoryRefused()) return nullptr;
  auto readField = [&](const XmlElement* member, uint32_t memberIndex) {
    return ReadField(ctx, member, memberIndex);
  };
  // The index passed here is the context's; each field gets its own through memberIndex. Request
  // comes first, so when it fails Respon is not read.
  if (!ReadCountedContainer(ctx, element, kRequest, index,
                            &context->Request, readField)) {
    ctx.diag.Report<Msg::kContextRequestFailed>();
    return nullptr;
  }
  if (!ReadCountedContainer(ctx, element, kRespon, index, &context->Respon,
                            readField)) {
    ctx.diag.Report<Msg::kContextResponFailed>();
    return nullptr;
  }
  return context;
}

Trade* ReadTrade(ReaderContext& ctx, const XmlElement* element,
                 uint32_t index) {
  // The scope has to be opened first, because Offset and End below are taken from the element that
  // diag holds as current.
  ElementScope scope = ctx.Scope(element);
  auto* trade = NewRecord<Trade, Msg::kTradeAlloc>(ctx);
  if (trade == nullptr) return nullptr;
  trade->Offset = ctx.diag.currentElement;
  trade->End = ctx.diag.currentElementEnd;
  // Must be set before ReadRegulation, which names the trade by this Index in its messages.
  trade->Index = index;
  if (!ReadTextValues(ctx, element, trade, kTradeValues, index)) {
    return nullptr;
  }
  // Every function of the trade is named after it (its entry, its steps'
  // functions); a name of digits only is fine behind the prefix.
  if (!IsPythonNamePart(trade->Name)) {
    ctx.diag.Report<Msg::kTradeNameNotPython>(static_cast<int32_t>(index),
                                              trade->Name);
    return nullptr;
  }
  auto readContext = [&](const XmlElement* member, uint32_t memberIndex) {
    return ReadContext(ctx, member, memberIndex);
  };
  if (!ReadCountedContainer(ctx, element, kRefDicts, index,
                            &trade->RefDicts, readContext)) {
    ctx.diag.Report<Msg::kTradeRefDictsFailed>(static_cast<int32_t>(index));
    return nullptr;
  }
  // Unlike the container readers, this one is given the whole trade: it sets trade->Steps itself
  // and adds to the trade's import lists. It returns 1 or 0.
  if (!ReadRegulation(ctx, trade, element)) {
    ctx.diag.Report<Msg::kTradeStepsFailed>(static_cast<int32_t>(index));
    return nullptr;
  }
  return trade;
}

// Data holds the function's Python source as pairs of hexadecimal digits.
PyFunction* ReadPyFunction(ReaderContext& ctx, const XmlElement* element,
                           uint32_t index) {
  ElementScope scope = ctx.Scope(element);
  auto* function = NewRecord<PyFunction, Msg::kPyFunctionAlloc>(ctx);
  if (function == nullptr) return nullptr;
  function->Offset = ctx.diag.currentElement;
  function->End = ctx.diag.currentElementEnd;
  if (!ReadTextValues(ctx, element, function, kPyFunctionValues, index)) {
    return nullptr;
  }
  // Where the source stands, for what is said about a line of it.
  XmlElement data = EmptyElement();
  // FindValueChild returns 0 when the child is found. Otherwise DataOffset keeps the value the new
  // record came with.
  if (FindValueChild(element, &data, "Data") == 0) {
    function->DataOffset = ctx.OffsetOf(&data);
  }
  // The buffer is sized by the digits, not by the decoded bytes. Two digits make one byte, so 8
  // digits give 4 bytes in a buffer of 9.
  uint32_t length = static_cast<uint32_t>(std::strlen(function->Data));
  auto* source = static_cast<char*>(ctx.pool.Allocate(length + 1));
  if (source == nullptr) {
    ctx.diag.Report<Msg::kPyFunctionSourceAlloc>();
    return nullptr;
  }
  // The argument is read before the assignment, so the decoder still sees the digits. From here on
  // Data is the decoded source, and reading it as hexadecimal again would be wrong.
  function->Data = DecodeHexText(function->Data, source);
  function->Index = index;
  return function;
}

Segment* ReadSegment(ReaderContext& ctx, const XmlElement* element,
                     uint32_t index) {
  ElementScope scope = ctx.Scope(element);
  auto* segment = NewRecord<Segment, Msg::kSegmentAlloc>(ctx);
  if (segment == nullptr) return nullptr;
  segment->Offset = ctx.diag.currentElement;
  if (!ReadTextValues(ctx, element, segment, kSegmentValues, index)) {
    return nullptr;
  }
  segment->Index = index;
  // Printed once Name and Desp are known, since it shows both, and before the members are read, so
  // that their messages appear below it.
  ctx.diag.Report<Msg::kPreprocessingSegment>(segment->Name, segment->Desp);
  auto readFunction = [&](const XmlElement* member, uint32_t memberIndex) {
    return ReadPyFunction(ctx, member, memberIndex);
  };
  // The functions are read before the trades; if one fails, the segment's trades are not looked
  // at.
  if (!ReadCountedContainer(ctx, element, kPyFunctions, index,
                            &segment->PyFunctions, readFunction)) {
    ctx.diag.Report<Msg::kSegmentPyFunctionsFailed>(
        static_cast<int32_t>(index));
    return nullptr;
  }
  auto readTrade = [&](const XmlElement* member, uint32_t memberIndex) {
    return ReadTrade(ctx, member, memberIndex);
  };
  if (!ReadCountedContainer(ctx, element, kTFDS, index, &segment->TFDS,
                            readTrade)) {
    ctx.diag.Report<Msg::kSegmentTfdsFailed>(static_cast<int32_t>(index));
    return nullptr;
  }
  ctx.diag.Report<Msg::kSegmentProcessed>();
  return segment;
}

// The head joins the project only when all five values were read.
bool ReadHead(ReaderContext& ctx, const XmlElement* root,
              Project* project) {
  // The head has no element of its own: its values are children of the root, so its Offset is the
  // root's.
  ElementScope scope = ctx.Scope(root);
  auto* head = NewRecord<ProjectHead, Msg::kHeadAlloc>(ctx);
  if (head == nullptr) return false;
  head->Offset = ctx.diag.currentElement;
  if (!ReadTextValues(ctx, root, head, kHeadValues, 0)) return false;
  project->Head = head;
  return true;
}

}  // namespace

// Header texts, then segments, then a last check of memory, with the closing progress line printed
// only when each of them succeeded.
bool ReadProject(ReaderContext& ctx, Project** model) {
  *model = nullptr;
  XmlElement root = EmptyElement();
  if (!ctx.FindRoot("Project", &root)) {
    ctx.diag.Report<Msg::kProjectRootMissing>();
    return false;
  }
  // Handed to the caller at once, so that a later failure leaves the part already built reachable
  // through *model.
  auto* project = NewRecord<Project, Msg::kProjectAlloc>(ctx);
  *model = project;
  if (project == nullptr) return false;
  if (!ReadHead(ctx, &root, project)) {
    ctx.diag.Report<Msg::kHeadReadFailed>();
    return false;
  }
  // Head can be followed here because ReadHead returns true only after setting it.
  ctx.diag.Report<Msg::kCompilingProject>(project->Head->Name,
                                          project->Head->Desp);
  auto readSegment = [&](const XmlElement* member, uint32_t index) {
    return ReadSegment(ctx, member, index);
  };
  if (!ReadCountedContainer(ctx, &root, kSegments, 0, &project->Segments,
                            readSegment)) {
    ctx.diag.Report<Msg::kProjectSegmentsFailed>();
    return false;
  }
  // Whatever a reader did without, the model is not whole.
  if (ctx.MemoryRefused()) return false;
  ctx.diag.Report<Msg::kObjectCompiled>();
  return true;
}

}  // namespace zemc
