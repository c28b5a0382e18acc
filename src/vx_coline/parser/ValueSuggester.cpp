#include "parser/ValueSuggester.h"

#include "parser/FunctorSuggester.h"

namespace coline2 {

ValueSuggester::ValueSuggester(Variable* variable) : variable_(variable) {}

ValueSuggester::ValueSuggester(SuggestionFunction function) : variable_(nullptr)
{
    children_.append(std::make_shared<FunctorSuggester>(std::move(function)));
}

ValueSuggester::ValueSuggester(const ValueSuggester& other) : common::Cloneable(other), variable_(other.variable_)
{
    children_.reserve(other.children_.size());
    for (const auto& child : other.children_) {
        children_.append(std::shared_ptr<ValueSuggester>(child->clone()));
    }
}

ValueSuggester::~ValueSuggester() = default;

ValueSuggester* ValueSuggester::clone() const
{
    return new ValueSuggester(*this);
}

QStringList ValueSuggester::suggest(const QString& /*input*/, const QStringList& /*previous*/) const
{
    return {};
}

QStringList ValueSuggester::allSuggestions(const QString& input, const QStringList& previous) const
{
    QStringList result = suggest(input, previous);
    for (const auto& child : children_) {
        result += child->suggest(input, previous);
    }
    return result;
}

ValueSuggester& ValueSuggester::addSuggester(const ValueSuggester& suggester)
{
    std::shared_ptr<ValueSuggester> child(suggester.clone());
    child->setVariable(variable_);
    children_.append(std::move(child));
    return *this;
}

void ValueSuggester::setVariable(Variable* variable)
{
    variable_ = variable;
    for (const auto& child : children_) {
        child->setVariable(variable);
    }
}

} // namespace coline2
