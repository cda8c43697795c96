// What the script writers work with: the open script, the diagnostics
// their failures are reported to, and the pool the built-in writers keep
// the names they wrote in. The model they write from comes as an argument,
// read only.
#ifndef ZEMC_SCRIPT_WRITER_CONTEXT_H_
#define ZEMC_SCRIPT_WRITER_CONTEXT_H_

#include <string>

#include "base/block_pool.h"
#include "base/script_stream.h"
#include "diag/diagnostics.h"

namespace zemc {

struct WriterContext {
  Diagnostics& diag;
  ScriptStream& out;
  BlockPool& pool;
};

// Records the lines a function of the script spans, from the scope's start
// to its end, when the stream maps them. A function may end without its
// last line feed, which the next one's text starts with.
class FunctionLines {
 public:
  FunctionLines(ScriptStream& out, const std::string& function)
      : out_(out), function_(function) {
    if (out.lines() != nullptr) {
      first_ = out.line() + (out.atLineStart() ? 0 : 1);
    }
  }
  ~FunctionLines() {
    if (out_.lines() == nullptr) return;
    out_.lines()->Add(function_,
                      {first_, out_.line() - (out_.atLineStart() ? 1 : 0)});
  }
  FunctionLines(const FunctionLines&) = delete;
  FunctionLines& operator=(const FunctionLines&) = delete;

 private:
  ScriptStream& out_;
  const std::string& function_;
  uint32_t first_ = 0;
};

}  // namespace zemc

#endif  // ZEMC_SCRIPT_WRITER_CONTEXT_H_
