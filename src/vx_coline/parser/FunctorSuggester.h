#pragma once

#include "parser/ValueSuggester.h"

#include <utility>

namespace coline2 {

// Offers what its function returns for the typed input and the previous words.
class FunctorSuggester : public ValueSuggester
{
public:
    explicit FunctorSuggester(SuggestionFunction function) : function_(std::move(function)) {}

    FunctorSuggester* clone() const override { return new FunctorSuggester(*this); }

    QStringList suggest(const QString& input, const QStringList& previous) const override
    {
        return function_ ? function_(input, previous) : QStringList();
    }

private:
    SuggestionFunction function_;
};

} // namespace coline2
