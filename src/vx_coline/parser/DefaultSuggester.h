#pragma once

#include "parser/ValueSuggester.h"

namespace coline2 {

// The suggester every new variable starts with: it offers nothing.
class DefaultSuggester : public ValueSuggester
{
public:
    using ValueSuggester::ValueSuggester;

    DefaultSuggester* clone() const override { return new DefaultSuggester(*this); }
};

} // namespace coline2
