#pragma once

#include "parser/FixedValueSuggester.h"

namespace coline2 {

// Offers "yes" and "no".
class YesNoValueSuggester : public FixedValueSuggester
{
public:
    YesNoValueSuggester() : FixedValueSuggester(QStringList{QStringLiteral("yes"), QStringLiteral("no")}) {}

    YesNoValueSuggester* clone() const override { return new YesNoValueSuggester(*this); }
};

} // namespace coline2
