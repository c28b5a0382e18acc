#include "expr/EvaluationContext.h"

namespace core::expr {

EvaluationContext::~EvaluationContext() = default;

bool EvaluationContext::BuiltInVariable(const char*, double&)
{
    return false;
}

bool EvaluationContext::UserVariable(const char*, double&)
{
    return false;
}

CVXFunction* EvaluationContext::UserFunction(const char*)
{
    return nullptr;
}

CVXPhase* EvaluationContext::ResolvePhase(const char*)
{
    return nullptr;
}

int EvaluationContext::ResolveIndex(int, const char*)
{
    return -1;
}

QString EvaluationContext::Label() const
{
    return QStringLiteral("<<default>>");
}

} // namespace core::expr
