#pragma once

#include "Cloneable.h"
#include "exceptions.h"

#include <QString>

namespace coline2 {

class Variable;

// Outcome of a value check; the message is what a parse step reports when
// the value is refused.
struct VerificationResult
{
    bool valid = false;
    QString message;
};

// Value check of one variable. A verifier reads the variable's raw value
// text, never changes the variable, never prints and raises nothing of its
// own; it also supplies the variable's fallback default text.
class TypeVerifier : public common::Cloneable
{
public:
    TypeVerifier* clone() const override = 0;
    virtual QString defaultValue() const = 0;
    virtual VerificationResult verify(const Variable& variable) const = 0;
};

} // namespace coline2

namespace common::exc {

VX_DECLARE_EXCEPTION(VerificationException);

} // namespace common::exc
