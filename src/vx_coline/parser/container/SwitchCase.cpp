#include "parser/container/SwitchCase.h"

#include "parser/Reference.h"
#include "parser/Variable.h"

namespace coline2 {

bool SwitchCaseValueComparison::matches(const Variable& variable) const
{
    return variable.isSet() && variable.value().toQString().toUpper() == value_.toUpper();
}

bool SwitchCaseFunctionWrapper::matches(const Variable& variable) const
{
    return variable.isSet() && test_ && test_(variable);
}

SwitchCase::SwitchCase(const QString& value) : test_(std::make_shared<SwitchCaseValueComparison>(value))
{
    name = QStringLiteral("Case on ") + value;
}

SwitchCase::SwitchCase(SwitchCaseFunctionWrapper::Test test) : test_(std::make_shared<SwitchCaseFunctionWrapper>(test))
{
    name = QStringLiteral("Case on function");
}

SwitchCase::SwitchCase(const SwitchCaseFunctorHandle& test) : test_(test.clone())
{
    name = QStringLiteral("Case on functor");
}

SwitchCase::SwitchCase(const SwitchCase& other, bool deferChildren)
    : RequiredSingleContainer(other, deferChildren), test_(other.test_->clone()), variable_(other.variable_)
{}

SwitchCase::~SwitchCase() = default;

SwitchCase* SwitchCase::clone() const
{
    return new SwitchCase(*this, true);
}

bool SwitchCase::applies() const
{
    return variable_ && test_->matches(*variable_);
}

bool SwitchCase::accepts(QStringList tokens, Node** found)
{
    if (!variable_)
        throw common::exc::ReferentNotFoundException(common::exc::kNotAvailable, common::exc::kNotAvailable,
                                                     "Variable in case statement not set!");
    return applies() && RequiredSingleContainer::accepts(std::move(tokens), found);
}

QList<const Node*> SwitchCase::suggestions(int flags, const QString& input, const QStringList& tokens) const
{
    if (!(flags & 2) && !applies()) return {};
    return RequiredSingleContainer::suggestions(flags, input, tokens);
}

} // namespace coline2
