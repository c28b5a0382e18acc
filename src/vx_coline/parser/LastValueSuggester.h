#pragma once

#include "parser/ValueSuggester.h"

namespace coline2 {

// Offers the current value of a kinetic or global parameter, followed by the
// comment "$(current value)$". The phase comes from the top of the line's
// value stack (a phase handle, or a precipitation-domain index whose matrix
// phase is taken); with an empty stack the code names a global parameter.
class LastValueSuggester : public ValueSuggester
{
public:
    explicit LastValueSuggester(int code, Variable* variable = nullptr) : ValueSuggester(variable), code_(code) {}

    LastValueSuggester* clone() const override { return new LastValueSuggester(*this); }

    // At most one entry; nothing without an attached variable, a context, or
    // a phase to read from.
    QStringList suggest(const QString& input, const QStringList& previous) const override;

    int code() const { return code_; }

protected:
    // Reads the phase's property of the code; the exported kinetic-property
    // reader, replaceable where a property must be supplied otherwise.
    virtual void readProperty(void* phase, int code, int* intValue, double* doubleValue, char** text) const;

private:
    QStringList globalParameterEntry() const;
    QStringList phasePropertyEntry(void* phase) const;

    int code_;
};

} // namespace coline2
