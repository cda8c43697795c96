// The body of a project script: per segment its banner and inline
// functions, per trade one function per step and the entry function.
//
// Every writer returns 1 or 0. A failed write to the stream prints nothing
// where it happens; each level that fails because a level below it failed
// prints its own line, so one fault shows as a chain.
#ifndef ZEMC_TRADE_TRADE_WRITER_H_
#define ZEMC_TRADE_TRADE_WRITER_H_

#include <string>

#include "model/identity.h"
#include "model/project.h"
#include "script/writer_context.h"
#include "script/builtin_names.h"

namespace zemc {

// Every segment of the project, newest first.
int WriteSegments(WriterContext& ctx, const Project& project,
                  const BuiltinNames& builtins);

int WriteSegment(WriterContext& ctx, const Segment& segment,
                 const BuiltinNames& builtins);

// The user's function is copied unchanged under its comment.
int WriteInlineFunction(WriterContext& ctx, const PyFunction& function);

// A trade without steps writes nothing at all.
int WriteTrade(WriterContext& ctx, const Trade& trade,
               const BuiltinNames& builtins);

// The steps in ascending Id order.
int WriteSteps(WriterContext& ctx, const Trade& trade,
               const StepTable& steps, const BuiltinNames& builtins);

int WriteStep(WriterContext& ctx, const Trade& trade, const Step& step,
              const BuiltinNames& builtins);

// A step implemented by nodes: its node functions, then the step function
// that runs them.
int WriteStepFunction(WriterContext& ctx, const Trade& trade,
                      const Step& step, const BuiltinNames& builtins);

// A step whose whole work is one call of a component's entry function.
int WriteRefStepFunction(WriterContext& ctx, const Trade& trade,
                         const Step& step, const BuiltinNames& builtins);

int WriteTradeEntry(WriterContext& ctx, const Trade& trade,
                    const BuiltinNames& builtins);

}  // namespace zemc

#endif  // ZEMC_TRADE_TRADE_WRITER_H_
