#pragma once

#include "parser/ValueSuggester.h"

namespace coline2 {

// Offers a fixed list of entries, whatever was typed.
class FixedValueSuggester : public ValueSuggester
{
public:
    explicit FixedValueSuggester(const QString& entry) : entries_{entry} {}
    explicit FixedValueSuggester(QStringList entries) : entries_(std::move(entries)) {}

    FixedValueSuggester* clone() const override { return new FixedValueSuggester(*this); }

    QStringList suggest(const QString& /*input*/, const QStringList& /*previous*/) const override
    {
        return entries_;
    }

private:
    QStringList entries_;
};

} // namespace coline2
