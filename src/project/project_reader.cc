// Reading a Project document into the model: the head, the segments, their
// inline Python functions and trades, and each trade's reference
// dictionaries. Regulations are read by regulation_reader.cc.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/python_text.h"
#include "compiler/counted_container.h"
#include "model/project.h"
#include "project/project_compiler.h"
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
  char* T::*field;
  IndexedMessage missing;
};

template <class T, size_t N>
bool ReadTextValues(CompilerBase& compiler, const XmlElement* element,
                    T* record, const TextValue<T> (&values)[N],
                    uint32_t index) {
  for (const TextValue<T>& value : values) {
    char* text = compiler.ReadChildText(element, value.name);
    if (text == nullptr) {
      compiler.Report(value.missing, index);
      return false;
    }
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

constexpr ContainerSpec kRequest = {
    "Request", "Field", Msg::kRequestMissing, Msg::kRequestAlloc,
    {Msg::kRequestFieldFailed, Msg::kRequestTotalIncorrect}};

constexpr ContainerSpec kRespon = {
    "Respon", "Field", Msg::kResponMissing, Msg::kResponAlloc,
    {Msg::kResponFieldFailed, Msg::kResponTotalIncorrect}};

Field* ReadField(CompilerBase& compiler, const XmlElement* element,
                 uint32_t index) {
  auto* field = NewRecord<Field, Msg::kFieldAlloc>(compiler);
  if (field == nullptr) return nullptr;
  if (!ReadTextValues(compiler, element, field, kFieldValues, index)) {
    return nullptr;
  }
  field->Type = compiler.ReadChildInteger(element, "Type");
  field->Length = compiler.ReadChildInteger(element, "Length");
  field->Optional = compiler.ReadChildInteger(element, "Optional");
  return field;
}

// Reference dictionaries are checked only; nothing is written for them.
Context* ReadContext(CompilerBase& compiler, const XmlElement* element,
                     uint32_t index) {
  auto* context = NewRecord<Context, Msg::kContextAlloc>(compiler);
  if (context == nullptr) return nullptr;
  context->Id = compiler.ReadChildInteger(element, "Id");
  // Desp is optional, but a copy lost to memory fails the context.
  context->Desp = compiler.ReadChildText(element, "Desp");
  if (context->Desp == nullptr && compiler.MemoryRefused()) return nullptr;
  auto readField = [&](const XmlElement* member, uint32_t memberIndex) {
    return ReadField(compiler, member, memberIndex);
  };
  if (!ReadCountedContainer(compiler, element, kRequest, index,
                            &context->Request, readField)) {
    compiler.Report<Msg::kContextRequestFailed>();
    return nullptr;
  }
  if (!ReadCountedContainer(compiler, element, kRespon, index, &context->Respon,
                            readField)) {
    compiler.Report<Msg::kContextResponFailed>();
    return nullptr;
  }
  return context;
}

Trade* ReadTrade(ProjectCompiler& compiler, const XmlElement* element,
                 uint32_t index) {
  ElementScope scope(compiler, element);
  auto* trade = NewRecord<Trade, Msg::kTradeAlloc>(compiler);
  if (trade == nullptr) return nullptr;
  trade->Offset = compiler.currentElement;
  trade->Index = index;
  if (!ReadTextValues(compiler, element, trade, kTradeValues, index)) {
    return nullptr;
  }
  // Every function of the trade is named after it ("M%s_ENTRY",
  // "T%s_STEP%u_IMPL"); a name of digits only is fine behind the prefix.
  if (!IsPythonNamePart(trade->Name)) {
    compiler.Report<Msg::kTradeNameNotPython>(static_cast<int32_t>(index),
                                              trade->Name);
    return nullptr;
  }
  auto readContext = [&](const XmlElement* member, uint32_t memberIndex) {
    return ReadContext(compiler, member, memberIndex);
  };
  if (!ReadCountedContainer(compiler, element, kRefDicts, index,
                            &trade->RefDicts, readContext)) {
    compiler.Report<Msg::kTradeRefDictsFailed>(static_cast<int32_t>(index));
    return nullptr;
  }
  if (!ReadRegulation(compiler, trade, element)) {
    compiler.Report<Msg::kTradeStepsFailed>(static_cast<int32_t>(index));
    return nullptr;
  }
  return trade;
}

// Data holds the function's Python source as pairs of hexadecimal digits.
PyFunction* ReadPyFunction(CompilerBase& compiler, const XmlElement* element,
                           uint32_t index) {
  ElementScope scope(compiler, element);
  auto* function = NewRecord<PyFunction, Msg::kPyFunctionAlloc>(compiler);
  if (function == nullptr) return nullptr;
  function->Offset = compiler.currentElement;
  if (!ReadTextValues(compiler, element, function, kPyFunctionValues, index)) {
    return nullptr;
  }
  uint32_t length = static_cast<uint32_t>(std::strlen(function->Data));
  auto* source = static_cast<char*>(compiler.pool.Allocate(length + 1));
  if (source == nullptr) {
    compiler.Report<Msg::kPyFunctionSourceAlloc>();
    return nullptr;
  }
  function->Data = DecodeHexText(function->Data, source);
  function->Index = index;
  return function;
}

Segment* ReadSegment(ProjectCompiler& compiler, const XmlElement* element,
                     uint32_t index) {
  ElementScope scope(compiler, element);
  auto* segment = NewRecord<Segment, Msg::kSegmentAlloc>(compiler);
  if (segment == nullptr) return nullptr;
  segment->Offset = compiler.currentElement;
  if (!ReadTextValues(compiler, element, segment, kSegmentValues, index)) {
    return nullptr;
  }
  segment->Index = index;
  compiler.Report<Msg::kPreprocessingSegment>(segment->Name, segment->Desp);
  auto readFunction = [&](const XmlElement* member, uint32_t memberIndex) {
    return ReadPyFunction(compiler, member, memberIndex);
  };
  if (!ReadCountedContainer(compiler, element, kPyFunctions, index,
                            &segment->PyFunctions, readFunction)) {
    compiler.Report<Msg::kSegmentPyFunctionsFailed>(
        static_cast<int32_t>(index));
    return nullptr;
  }
  auto readTrade = [&](const XmlElement* member, uint32_t memberIndex) {
    return ReadTrade(compiler, member, memberIndex);
  };
  if (!ReadCountedContainer(compiler, element, kTFDS, index, &segment->TFDS,
                            readTrade)) {
    compiler.Report<Msg::kSegmentTfdsFailed>(static_cast<int32_t>(index));
    return nullptr;
  }
  compiler.Report<Msg::kSegmentProcessed>();
  return segment;
}

// The head joins the project only when all five values were read.
bool ReadHead(CompilerBase& compiler, const XmlElement* root,
              Project* project) {
  ElementScope scope(compiler, root);
  auto* head = NewRecord<ProjectHead, Msg::kHeadAlloc>(compiler);
  if (head == nullptr) return false;
  head->Offset = compiler.currentElement;
  if (!ReadTextValues(compiler, root, head, kHeadValues, 0)) return false;
  project->Head = head;
  return true;
}

}  // namespace

int ProjectCompiler::BuildProjectObject() {
  project = nullptr;
  XmlElement root = EmptyElement();
  if (FindRootElement(&source, &root, "Project", &elements) != 0) {
    Report<Msg::kProjectRootMissing>();
    return 0;
  }
  project = NewRecord<Project, Msg::kProjectAlloc>(*this);
  if (project == nullptr) return 0;
  if (!ReadHead(*this, &root, project)) {
    Report<Msg::kHeadReadFailed>();
    return 0;
  }
  Report<Msg::kCompilingProject>(project->Head->Name, project->Head->Desp);
  auto readSegment = [&](const XmlElement* member, uint32_t index) {
    return ReadSegment(*this, member, index);
  };
  if (!ReadCountedContainer(*this, &root, kSegments, 0, &project->Segments,
                            readSegment)) {
    Report<Msg::kProjectSegmentsFailed>();
    return 0;
  }
  // Whatever a reader did without, the model is not whole.
  if (MemoryRefused()) return 0;
  Report<Msg::kObjectCompiled>();
  return 1;
}

}  // namespace zemc
