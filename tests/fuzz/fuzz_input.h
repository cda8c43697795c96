// One fuzz input compiled in process, and the promises a compile keeps
// whatever bytes it is given. The libFuzzer target and the unit test that
// replays the saved crashes share this header, so a regression file means
// the same run in both.
//
// An input is one selector byte and the document. The selector's low six
// bits, modulo 3, choose the compile: project, project in virtual mode, or
// package; divided by 3, an odd value adds the flow checks of -w all;
// divided by 6, an odd value writes the script for Python 3 (-p3), so
// that with -w all the migration checks run the Python tokenizer over the
// document's code. Its top bits may inject a fault: 10 fails a pool
// allocation, 11 a
// script write, at the position that the next two bytes give
// (little-endian, plus one); the document then starts after them.
#ifndef ZEMC_TESTS_FUZZ_FUZZ_INPUT_H_
#define ZEMC_TESTS_FUZZ_FUZZ_INPUT_H_

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pipeline/compile.h"
#include "pipeline/document_kinds.h"

namespace zemc_fuzz {

enum class Mode { kProject, kVirtualProject, kPackage };

struct Input {
  Mode mode = Mode::kProject;
  zemc::FaultPlan faults;
  std::string document;
  bool flowChecks = false;
  bool python3 = false;
};

inline Input Decode(const uint8_t* data, size_t size) {
  Input input;
  if (size == 0) return input;
  const uint8_t selector = data[0];
  input.mode = static_cast<Mode>((selector & 0x3F) % 3);
  input.flowChecks = (selector & 0x3F) / 3 % 2 == 1;
  input.python3 = (selector & 0x3F) / 6 % 2 == 1;
  size_t start = 1;
  if ((selector & 0x80) != 0 && size >= 3) {
    uint32_t position = 1u + data[1] + (static_cast<uint32_t>(data[2]) << 8);
    if ((selector & 0x40) != 0) {
      input.faults.failWriteAt = position;
    } else {
      input.faults.failAllocationAt = position;
    }
    start = 3;
  }
  input.document.assign(reinterpret_cast<const char*>(data) + start,
                        size - start);
  return input;
}

struct Outcome {
  uint32_t result = 0;
  uint32_t refused = 0;  // allocations the pool refused
  std::string messages;
  bool scriptExists = false;
  std::string script;
};

inline bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

inline bool ReadWholeFile(const std::string& path, std::string* bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes->clear();
  char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes->append(chunk, got);
  }
  std::fclose(file);
  return true;
}

// The messages without the located lines of the flow checks, which name
// the source and come between the pipeline's own lines.
inline std::string WithoutLocatedLines(const std::string& messages,
                                       const std::string& source) {
  const std::string lead = source + ":";
  std::string kept;
  size_t start = 0;
  while (start < messages.size()) {
    size_t end = messages.find('\n', start);
    end = end == std::string::npos ? messages.size() : end + 1;
    if (messages.compare(start, lead.size(), lead) != 0) {
      kept.append(messages, start, end - start);
    }
    start = end;
  }
  return kept;
}

// Compiles the document from `dir`/source.xml to `dir`/`scriptName` with
// the given faults, as the driver would, but printing into memory.
inline Outcome Compile(const Input& input, zemc::FaultPlan faults,
                       const std::string& dir, const char* scriptName) {
  const std::string source = dir + "/source.xml";
  const std::string script = dir + "/" + scriptName;
  Outcome outcome;
  if (!WriteWholeFile(source, input.document)) {
    outcome.messages = "(cannot write " + source + ")";
    return outcome;
  }
  unlink(script.c_str());
  char* buffer = nullptr;
  size_t size = 0;
  FILE* sink = open_memstream(&buffer, &size);
  zemc::CompileSettings settings;
  settings.sourcePath = source.c_str();
  settings.destinationPath = script.c_str();
  settings.document.virtualMode = input.mode == Mode::kVirtualProject;
  if (input.flowChecks) settings.warnings.Apply("all", nullptr);
  if (input.python3) settings.document.flavour = zemc::ScriptFlavour::kPython3;
  if (input.mode == Mode::kPackage) {
    zemc::DocumentSession<zemc::PackageDocument> session(sink, faults);
    outcome.result = zemc::Compile(session, settings, faults) ? 1 : 0;
    outcome.refused = session.pool.refused;
  } else {
    zemc::DocumentSession<zemc::ProjectDocument> session(sink, faults);
    outcome.result = zemc::Compile(session, settings, faults) ? 1 : 0;
    outcome.refused = session.pool.refused;
  }
  std::fclose(sink);
  outcome.messages = WithoutLocatedLines(std::string(buffer, size), source);
  std::free(buffer);
  outcome.scriptExists = ReadWholeFile(script, &outcome.script);
  return outcome;
}

// The last line printed, without its line end.
inline std::string LastLine(const std::string& messages) {
  if (messages.empty() || messages.back() != '\n') return messages;
  size_t start = messages.rfind('\n', messages.size() - 2);
  start = start == std::string::npos ? 0 : start + 1;
  return messages.substr(start, messages.size() - 1 - start);
}

// Timestamps differ between two runs; every other byte must not.
inline bool SameBytesButDigits(char a, char b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return a == b || (digit(a) && digit(b));
}

inline bool IsPrefixButDigits(const std::string& prefix,
                              const std::string& whole) {
  if (prefix.size() > whole.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (!SameBytesButDigits(prefix[i], whole[i])) return false;
  }
  return true;
}

// Where the first line that reports a refused allocation starts: the
// allocation line, or the Return wording of a decoded debug text.
inline size_t FirstAllocationLine(const std::string& messages) {
  size_t line = messages.find(" DESP=Allocate Memory failure!\n");
  for (const char* decoded : {"ERROR: CODE=1636 DESP=Read Node[",
                              "ERROR: CODE=1687 DESP=Read Node["}) {
    line = std::min(line, messages.find(decoded));
  }
  return line;
}

// Memory refused is never a success; it prints its allocation line, and
// when that comes from the reading, the model is not called complete.
inline std::string CheckRefusal(const Outcome& outcome) {
  if (outcome.refused == 0) return std::string();
  if (outcome.result == 1) return "success after the pool refused memory";
  const size_t allocation = FirstAllocationLine(outcome.messages);
  if (allocation == std::string::npos) {
    return "memory refused without an allocation line";
  }
  const std::string& m = outcome.messages;
  const char compiled[] = "ZEMC:Object Compiled!\n";
  for (size_t at = m.find(compiled); at != std::string::npos;
       at = m.find(compiled, at + 1)) {
    if (at > allocation && (at == 0 || m[at - 1] == '\n')) {
      return "the model called complete after memory ran out";
    }
  }
  return std::string();
}

// What a compile must show for its verdict to be true: the pipeline line
// of the stage that failed is the last line, and a failure while loading or
// reading leaves no script; a success ends the messages with the model's
// line and leaves the script; memory refused fails the stage that asked.
inline std::string CheckOutcome(const Input& input, const Outcome& outcome) {
  const bool package = input.mode == Mode::kPackage;
  const std::string last = LastLine(outcome.messages);
  const std::string loadLine =
      package ? "ERROR: CODE=45 DESP=Load Source XML Package failure!"
              : "ERROR: CODE=172 DESP=Load Source XML Project failure!";
  const std::string buildLine =
      package ? "ERROR: CODE=51 DESP=Build Package Object failure!"
              : "ERROR: CODE=178 DESP=Build Project Object failure!";
  const std::string writeLine =
      package ? "ERROR: CODE=57 DESP=Build Python Script failure!"
              : "ERROR: CODE=184 DESP=Build Python Script failure!";
  if (outcome.result > 1) return "result is neither 0 nor 1";
  const std::string refusal = CheckRefusal(outcome);
  if (!refusal.empty()) return refusal;
  if (outcome.result == 1) {
    if (last != "ZEMC:Object Compiled!") {
      return "success whose last line is not the model's: " + last;
    }
    if (!outcome.scriptExists) return "success without a script";
    return std::string();
  }
  if (last == loadLine || last == buildLine) {
    if (outcome.scriptExists) return "a script after a failed read: " + last;
    return std::string();
  }
  if (last != writeLine) return "failure without its stage line: " + last;
  return std::string();
}

// Empty when every promise holds, else what broke. A script write fault
// is compared with a compile without it: the faulty script is a prefix of
// the whole one, and only an untouched compile may succeed.
inline std::string Check(const Input& input, const std::string& dir) {
  const Outcome outcome = Compile(input, input.faults, dir, "out.py");
  std::string broken = CheckOutcome(input, outcome);
  if (!broken.empty() || input.faults.failWriteAt == 0) return broken;
  const Outcome whole = Compile(input, zemc::FaultPlan{}, dir, "whole.py");
  if (outcome.scriptExists &&
      !IsPrefixButDigits(outcome.script, whole.script)) {
    return "a failed write left more than a prefix of the script";
  }
  if (outcome.result == 1 &&
      (whole.result != 1 || outcome.script.size() != whole.script.size())) {
    return "success with a script shorter than the whole one";
  }
  return std::string();
}

}  // namespace zemc_fuzz

#endif  // ZEMC_TESTS_FUZZ_FUZZ_INPUT_H_
