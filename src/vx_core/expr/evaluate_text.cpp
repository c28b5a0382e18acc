#include "expr/evaluate_text.h"

#include "expr/CVXFunction.h"
#include "expr/CVXParseVariable.h"

namespace core::expr {

bool EvaluateText(EvaluationContext* context, const char* text, double& value, bool namesOnly,
                  bool quiet)
{
    if (!context || !text) return false;
    CVXParseVariable variable(context);
    if (variable.ParseDescriptor(text, quiet || !namesOnly)) return variable.GetValue(value, quiet);
    if (namesOnly) return false;
    CVXFunction expression;
    return expression.SetFuncDesc(text, context, quiet, false) && expression.Evaluate(value, quiet);
}

} // namespace core::expr
