#pragma once

#include "Cloneable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace coline2 {

class Variable;

// A suggestion function: the typed input and the previous words in, the
// candidate texts out.
using SuggestionFunction = std::function<QStringList(const QString& input, const QStringList& previous)>;

// Completion source of one variable. Command grammars derive from it and
// override `suggest`; further suggesters can be chained below one, and
// `allSuggestions` asks the suggester and its direct children in order.
class ValueSuggester : public common::Cloneable
{
public:
    explicit ValueSuggester(Variable* variable = nullptr);
    // A suggester whose one child calls `function`, for a parameter that
    // needs a suggestion function but no class of its own.
    explicit ValueSuggester(SuggestionFunction function);
    // Clones every child, so two copies never share a child.
    ValueSuggester(const ValueSuggester& other);
    ValueSuggester& operator=(const ValueSuggester&) = delete;
    ~ValueSuggester() override;

    ValueSuggester* clone() const override;

    // This suggester's own values for the typed input and the previous words.
    virtual QStringList suggest(const QString& input, const QStringList& previous) const;

    // `suggest` of this suggester, then `suggest` of each direct child in the
    // order they were added; a child's own children are not asked.
    QStringList allSuggestions(const QString& input, const QStringList& previous) const;

    // Appends a clone of `suggester` as a child, bound to this suggester's variable.
    ValueSuggester& addSuggester(const ValueSuggester& suggester);

    // Binds this suggester and everything below it to `variable`.
    void setVariable(Variable* variable);
    Variable* variable() const { return variable_; }

private:
    Variable* variable_;
    QList<std::shared_ptr<ValueSuggester>> children_;
};

} // namespace coline2
