// Reading a Project document into the model: the head, the segments, their
// inline Python functions and trades, and each trade's reference
// dictionaries. Regulations are read by regulation_reader.cc.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/python_text.h"
#include "compiler/counted_container.h"
#include "compiler/model.h"
#include "project/project_compiler.h"
#include "project/regulation_reader.h"
#include "xml/navigation.h"
#include "xml/value_readers.h"

namespace zemc {

namespace {

// No code of the document format covers a PyFunction record that cannot be
// allocated, so it has one of its own.
constexpr uint32_t kPyFunctionAllocCode = 742;

// A required text value of a record and the line printed when it is
// missing. The line takes the code (unless it has none) and the record's
// index.
template <class T>
struct TextValue {
  const char* name;
  char* T::*field;
  const char* missing;
  uint32_t code;  // 0: the line carries no code
};

template <class T, size_t N>
bool ReadTextValues(CompilerBase& compiler, const XmlElement* element,
                    T* record, const TextValue<T> (&values)[N],
                    uint32_t index) {
  for (const TextValue<T>& value : values) {
    char* text = compiler.ReadChildText(element, value.name);
    if (text == nullptr) {
      PrintFailure(compiler, value.missing, value.code, index);
      return false;
    }
    record->*value.field = text;
  }
  return true;
}

const TextValue<ProjectHead> kHeadValues[] = {
    {"Name", &ProjectHead::Name,
     "ERROR: CODE=%u DESP=Read [Project.Name] failure!\n", 479},
    {"Desp", &ProjectHead::Desp, "ERROR: Read [Project].Desp failed\n", 0},
    {"Author", &ProjectHead::Author, "ERROR: Read [Project].Author failed\n",
     0},
    {"CreateDate", &ProjectHead::CreateDate,
     "ERROR: Read [Project].CreateDate failed\n", 0},
    {"ModifyDate", &ProjectHead::ModifyDate,
     "ERROR: Read [Project].ModifyDate failed\n", 0},
};

const TextValue<Segment> kSegmentValues[] = {
    {"Name", &Segment::Name,
     "ERROR: CODE=%u DESP=Read [ Project.Segments.Segment[%d].Name ] failed\n",
     616},
    {"Desp", &Segment::Desp,
     "ERROR: CODE=%u DESP=Read [ Project.Segments.Segment[%d].Desp ] failed\n",
     623},
};

// The source itself is read into Data first and decoded afterwards; a
// missing Data element is reported with the ModifyDate wording.
const TextValue<PyFunction> kPyFunctionValues[] = {
    {"Name", &PyFunction::Name,
     "ERROR: CODE=%u DESP=Read [ PyFunctions.PyFunction[%d].Name ] failed\n",
     749},
    {"Desp", &PyFunction::Desp,
     "ERROR: CODE=%u DESP=Read [ PyFunctions.PyFunction[%d].Desp ] failed\n",
     756},
    {"CreateDate", &PyFunction::CreateDate,
     "ERROR: CODE=%u DESP=Read [ PyFunctions.PyFunction[%d].CreateDate ] "
     "failed\n",
     763},
    {"ModifyDate", &PyFunction::ModifyDate,
     "ERROR: CODE=%u DESP=Read [ PyFunctions.PyFunction[%d].ModifyDate ] "
     "failed\n",
     770},
    {"Data", &PyFunction::Data,
     "ERROR: CODE=%u DESP=Read [ PyFunctions.PyFunction[%d].ModifyDate ] "
     "failed\n",
     777},
};

const TextValue<Trade> kTradeValues[] = {
    {"Name", &Trade::Name,
     "ERROR: CODE=%u DESP=Read [ TFDS.Trade[%d].Name ] failed\n", 895},
    {"Desp", &Trade::Desp,
     "ERROR: CODE=%u DESP=Read [ TFDS.Trade[%d].Desp ] failed\n", 902},
    {"CreateDate", &Trade::CreateDate,
     "ERROR: CODE=%u DESP=Read [ TFDS.Trade[%d].CreateDate ] failed\n", 909},
    {"ModifyDate", &Trade::ModifyDate,
     "ERROR: CODE=%u DESP=Read [ TFDS.Trade[%d].ModifyDate ] failed\n", 916},
};

const TextValue<Field> kFieldValues[] = {
    {"Name", &Field::Name, "ERROR: Read [Field].Name failed\n", 0},
    {"Outside", &Field::Outside, "ERROR: Read [Field].Outside failed\n", 0},
    {"Desp", &Field::Desp, "ERROR: Read [Field].Desp failed\n", 0},
    {"Default", &Field::Default, "ERROR: Read [Field].Default failed\n", 0},
};

const ContainerSpec kSegments = {
    "Segments",
    "Segment",
    "ERROR: CODE=%u DESP=Read Section [Project].Segments failed\n",
    543,
    550,
    {"ERROR: CODE=%u DESP=Read Section [ Project.Segments.Segment[%d] ] "
     "failed\n",
     566, "ERROR: CODE=%u DESP=lpSegments Member Total Incorrect\n", 575}};

const ContainerSpec kPyFunctions = {
    "PyFunctions",
    "PyFunction",
    "ERROR: CODE=%u DESP=Read Section [ Segment[%u].PyFunctions ] failed\n",
    679,
    686,
    {"ERROR: CODE=%u DESP=Read Section [ PyFunctions.PyFunction[%d] ] "
     "failed\n",
     701,
     "ERROR: CODE=%u DESP=Segment[%u].PyFunctions Member Total Incorrect\n",
     711}};

const ContainerSpec kTFDS = {
    "TFDS",
    "Trade",
    "ERROR: CODE=%u DESP=Read Section [ Segment[%u].TFDS ] failed\n",
    825,
    832,
    {"ERROR: CODE=%u DESP=Read Section [ TFDS.Trade[%d] ] failed\n", 847,
     "ERROR: CODE=%u DESP=Segment[%u].TFDS Member Total Incorrect\n", 857}};

const ContainerSpec kRefDicts = {
    "RefDicts",
    "Context",
    "ERROR: CODE=%u DESP=Read Section [ Trade.RefDicts ] failed\n",
    965,
    972,
    {"ERROR: CODE=%u DESP=Read Section [ RefDicts.Context[%d] ] failed\n", 988,
     "ERROR: CODE=%u DESP=RefDicts Total Incorrect\n", 997}};

const ContainerSpec kRequest = {
    "Request",
    "Field",
    "ERROR: CODE=%u DESP=Read Section [ Trade.RefDicts.Context.Request ] "
    "failed\n",
    1078,
    1085,
    {"ERROR: CODE=%u DESP=Read Section [ RefDicts.Request.Field[%d] ] "
     "failed\n",
     1101, "ERROR: CODE=%u DESP=Request Fields Member Total Incorrect\n",
     1111}};

const ContainerSpec kRespon = {
    "Respon",
    "Field",
    "ERROR: CODE=%u DESP=Read Section [ Trade.RefDicts.Respon ] failed\n",
    1145,
    1152,
    {"ERROR: CODE=%u DESP=Read Section [ RefDicts.Respon.Field[%d] ] "
     "failed\n",
     1168, "ERROR: CODE=%u DESP=Request Fields Member Total Incorrect\n",
     1178}};

Field* ReadField(CompilerBase& compiler, const XmlElement* element,
                 uint32_t index) {
  auto* field = NewRecord<Field>(compiler, 1207u);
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
  auto* context = NewRecord<Context>(compiler, 1028u);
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
    compiler.Print(
        "ERROR: CODE=%u DESP=Read Section [ Trade.RefDicts.Context.Request ] "
        "failed\n",
        1038u);
    return nullptr;
  }
  if (!ReadCountedContainer(compiler, element, kRespon, index, &context->Respon,
                            readField)) {
    compiler.Print(
        "ERROR: CODE=%u DESP=Read Section [ Trade.RefDicts.Context.Respon ] "
        "failed\n",
        1044u);
    return nullptr;
  }
  return context;
}

Trade* ReadTrade(ProjectCompiler& compiler, const XmlElement* element,
                 uint32_t index) {
  ElementScope scope(compiler, element);
  auto* trade = NewRecord<Trade>(compiler, 886u);
  if (trade == nullptr) return nullptr;
  trade->Offset = compiler.currentElement;
  trade->Index = index;
  if (!ReadTextValues(compiler, element, trade, kTradeValues, index)) {
    return nullptr;
  }
  // Every function of the trade is named after it ("M%s_ENTRY",
  // "T%s_STEP%u_IMPL"); a name of digits only is fine behind the prefix.
  if (!IsPythonNamePart(trade->Name)) {
    compiler.Print(
        "ERROR: CODE=%u DESP=TFDS.Trade[%d].Name(%s) cannot form a Python "
        "name\n",
        898u, static_cast<int>(index), trade->Name);
    return nullptr;
  }
  auto readContext = [&](const XmlElement* member, uint32_t memberIndex) {
    return ReadContext(compiler, member, memberIndex);
  };
  if (!ReadCountedContainer(compiler, element, kRefDicts, index,
                            &trade->RefDicts, readContext)) {
    compiler.Print(
        "ERROR: CODE=%u DESP=Read [ TFDS.Trade[%d].RefDicts ] failed\n", 922u,
        static_cast<int>(index));
    return nullptr;
  }
  if (!ReadRegulation(compiler, trade, element)) {
    compiler.Print("ERROR: CODE=%u DESP=Read [ TFDS.Trade[%d].Steps ] failed\n",
                   929u, static_cast<int>(index));
    return nullptr;
  }
  return trade;
}

// Data holds the function's Python source as pairs of hexadecimal digits.
PyFunction* ReadPyFunction(CompilerBase& compiler, const XmlElement* element,
                           uint32_t index) {
  ElementScope scope(compiler, element);
  auto* function = NewRecord<PyFunction>(compiler, kPyFunctionAllocCode);
  if (function == nullptr) return nullptr;
  function->Offset = compiler.currentElement;
  if (!ReadTextValues(compiler, element, function, kPyFunctionValues, index)) {
    return nullptr;
  }
  uint32_t length = static_cast<uint32_t>(std::strlen(function->Data));
  auto* source = static_cast<char*>(compiler.pool.Allocate(length + 1));
  if (source == nullptr) {
    compiler.Print(kAllocateFailure, 784u);
    return nullptr;
  }
  function->Data = DecodeHexText(function->Data, source);
  function->Index = index;
  return function;
}

Segment* ReadSegment(ProjectCompiler& compiler, const XmlElement* element,
                     uint32_t index) {
  ElementScope scope(compiler, element);
  auto* segment = NewRecord<Segment>(compiler, 608u);
  if (segment == nullptr) return nullptr;
  segment->Offset = compiler.currentElement;
  if (!ReadTextValues(compiler, element, segment, kSegmentValues, index)) {
    return nullptr;
  }
  segment->Index = index;
  compiler.Print("ZEMC:Pre-processing Segment %s(%s)......!\n", segment->Name,
                 segment->Desp);
  auto readFunction = [&](const XmlElement* member, uint32_t memberIndex) {
    return ReadPyFunction(compiler, member, memberIndex);
  };
  if (!ReadCountedContainer(compiler, element, kPyFunctions, index,
                            &segment->PyFunctions, readFunction)) {
    compiler.Print(
        "ERROR: CODE=%u DESP=Read [ Project.Segments.Segment[%d].PyFunctions "
        "] failed\n",
        633u, static_cast<int>(index));
    return nullptr;
  }
  auto readTrade = [&](const XmlElement* member, uint32_t memberIndex) {
    return ReadTrade(compiler, member, memberIndex);
  };
  if (!ReadCountedContainer(compiler, element, kTFDS, index, &segment->TFDS,
                            readTrade)) {
    compiler.Print(
        "ERROR: CODE=%u DESP=Read [ Project.Segments.Segment[%d].TFDS ] "
        "failed\n",
        639u, static_cast<int>(index));
    return nullptr;
  }
  compiler.Print("ZEMC:Segment Processed!\n");
  return segment;
}

// The head joins the project only when all five values were read.
bool ReadHead(CompilerBase& compiler, const XmlElement* root,
              Project* project) {
  ElementScope scope(compiler, root);
  auto* head = NewRecord<ProjectHead>(compiler, 472u);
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
  if (FindRootElement(&source, &root, "Project") != 0) {
    Print("ERROR: CODE=%u DESP=ERROR: Read Root Section [Project] failed\n",
          422u);
    return 0;
  }
  project = NewRecord<Project>(*this, 429u);
  if (project == nullptr) return 0;
  if (!ReadHead(*this, &root, project)) {
    Print("ERROR: CODE=%u DESP=ERROR: Read [Project].Head failed\n", 435u);
    return 0;
  }
  Print("ZEMC:Compiling Project %s(%s) to Object......!\n", project->Head->Name,
        project->Head->Desp);
  auto readSegment = [&](const XmlElement* member, uint32_t index) {
    return ReadSegment(*this, member, index);
  };
  if (!ReadCountedContainer(*this, &root, kSegments, 0, &project->Segments,
                            readSegment)) {
    Print("ERROR: CODE=%u DESP=ERROR: Read [Project].Segments failed\n", 443u);
    return 0;
  }
  // Whatever a reader did without, the model is not whole.
  if (MemoryRefused()) return 0;
  Print("ZEMC:Object Compiled!\n");
  return 1;
}

}  // namespace zemc
