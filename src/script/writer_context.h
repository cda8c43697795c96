// What the script writers work with: the open script, the diagnostics
// their failures are reported to, and the pool the built-in writers keep
// the names they wrote in. The model they write from comes as an argument,
// read only.
#ifndef ZEMC_SCRIPT_WRITER_CONTEXT_H_
#define ZEMC_SCRIPT_WRITER_CONTEXT_H_

#include "base/block_pool.h"
#include "base/script_stream.h"
#include "diag/diagnostics.h"

namespace zemc {

struct WriterContext {
  Diagnostics& diag;
  ScriptStream& out;
  BlockPool& pool;
};

}  // namespace zemc

#endif  // ZEMC_SCRIPT_WRITER_CONTEXT_H_
