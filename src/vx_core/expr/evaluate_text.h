#pragma once

namespace core::expr {

class EvaluationContext;

// Values a text on a system: first as a calculation-variable descriptor (user
// variables and functions included), else, unless namesOnly is set, as an
// expression of the formula language (numbers included). True with the value;
// false with `value` untouched. quiet suppresses every message; otherwise the
// descriptor parser speaks only when namesOnly is set (with expressions allowed
// the compiler reports what the text lacks). A null context or text is false.
bool EvaluateText(EvaluationContext* context, const char* text, double& value, bool namesOnly,
                  bool quiet);

} // namespace core::expr
