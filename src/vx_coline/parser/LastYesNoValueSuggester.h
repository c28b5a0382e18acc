#pragma once

#include "parser/LastValueSuggester.h"

// Offers "yes" and "no" for a switch parameter, the one matching its current
// value first and marked as such.
class LastYesNoValueSuggester : public coline2::LastValueSuggester
{
public:
    explicit LastYesNoValueSuggester(int code, coline2::Variable* variable = nullptr)
        : coline2::LastValueSuggester(code, variable)
    {}

    LastYesNoValueSuggester* clone() const override { return new LastYesNoValueSuggester(*this); }

    QStringList suggest(const QString& input, const QStringList& previous) const override;
};
