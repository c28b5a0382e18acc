#pragma once

#include "expr/EvaluationContext.h"

#include <memory>

namespace core::expr {

// A catalogue descriptor that an expression names ("T", "X$FCC_A1$NI$wp",
// "pi"): parsed once when the expression compiles, valued at every evaluation.
// Immutable once built, so copies of a compiled expression share it and
// several threads may value it at the same time.
class CompiledDescriptor
{
public:
    virtual ~CompiledDescriptor() = default;

    // The descriptor's value on `context` for the given index slots: true with
    // the value, false with the value untouched (the getter failed or the row
    // has none). quiet suppresses the getter's warnings.
    virtual bool Value(EvaluationContext& context, const EvalIndices& indices, bool quiet,
        double& value) const = 0;
};

// The descriptor the whole of `name` spells, parsed against `context`; null
// when it is none (unknown key, missing or unresolved index, bad flags).
// quiet suppresses the parser's messages. The expression compiler calls it as
// the last step of its name look-up; it is defined with the descriptor parser.
std::shared_ptr<const CompiledDescriptor> CompileDescriptor(
    EvaluationContext& context, const char* name, bool quiet);

} // namespace core::expr
