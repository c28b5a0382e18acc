#pragma once

#include "parser/TypeVerifier.h"

#include <QString>

namespace coline2 {

// Accepts any text; the verifier a new variable starts with.
class QStringTypeVerifier : public TypeVerifier
{
public:
    QStringTypeVerifier* clone() const override { return new QStringTypeVerifier(*this); }
    QString defaultValue() const override { return {}; }
    VerificationResult verify(const Variable& variable) const override;
};

// Accepts a text whose every character (UTF-16 code unit, case-sensitive)
// occurs in the allowed set; the empty text passes.
class StringComparisonTypeVerifier : public TypeVerifier
{
public:
    explicit StringComparisonTypeVerifier(QString allowedCharacters);

    StringComparisonTypeVerifier* clone() const override { return new StringComparisonTypeVerifier(*this); }
    QString defaultValue() const override { return {}; }
    VerificationResult verify(const Variable& variable) const override;

protected:
    bool hasOnlyAllowedCharacters(const QString& text) const;

private:
    QString allowed_;
};

// Accepts a text of exactly one UTF-16 code unit.
class CharTypeVerifier : public TypeVerifier
{
public:
    CharTypeVerifier* clone() const override { return new CharTypeVerifier(*this); }
    QString defaultValue() const override { return {}; }
    VerificationResult verify(const Variable& variable) const override;
};

// The numbers a numeric verifier converts to. The Long kinds keep the 32-bit
// ranges of Int so that grammars behave alike on every platform.
enum class NumberKind { Int, UnsignedInt, Short, UnsignedShort, Long, UnsignedLong, Float, Double };

// A number in the range of its kind: the character check first, then Qt's
// C-locale conversion, which must report success (so an overflow is refused,
// never clamped). The user's locale plays no part.
template <NumberKind Kind>
class NumericTypeVerifier : public StringComparisonTypeVerifier
{
public:
    NumericTypeVerifier();

    NumericTypeVerifier* clone() const override { return new NumericTypeVerifier(*this); }
    VerificationResult verify(const Variable& variable) const override;
};

extern template class NumericTypeVerifier<NumberKind::Int>;
extern template class NumericTypeVerifier<NumberKind::UnsignedInt>;
extern template class NumericTypeVerifier<NumberKind::Short>;
extern template class NumericTypeVerifier<NumberKind::UnsignedShort>;
extern template class NumericTypeVerifier<NumberKind::Long>;
extern template class NumericTypeVerifier<NumberKind::UnsignedLong>;
extern template class NumericTypeVerifier<NumberKind::Float>;
extern template class NumericTypeVerifier<NumberKind::Double>;

using IntTypeVerifier = NumericTypeVerifier<NumberKind::Int>;
using UnsignedIntTypeVerifier = NumericTypeVerifier<NumberKind::UnsignedInt>;
using ShortTypeVerifier = NumericTypeVerifier<NumberKind::Short>;
using UnsignedShortTypeVerifier = NumericTypeVerifier<NumberKind::UnsignedShort>;
using LongTypeVerifier = NumericTypeVerifier<NumberKind::Long>;
using UnsignedLongTypeVerifier = NumericTypeVerifier<NumberKind::UnsignedLong>;
using FloatTypeVerifier = NumericTypeVerifier<NumberKind::Float>;
using DoubleTypeVerifier = NumericTypeVerifier<NumberKind::Double>;

// Accepts one of sixteen yes/no words, exactly as written (case-sensitive);
// which truth value a word means is up to the command that reads it.
class BoolTypeVerifier : public TypeVerifier
{
public:
    BoolTypeVerifier* clone() const override { return new BoolTypeVerifier(*this); }
    QString defaultValue() const override { return {}; }
    VerificationResult verify(const Variable& variable) const override;
};

// Accepts an ISO 8601 date or date-time. The default is today's date in the
// readable text form (which this verifier itself does not accept).
class DateTypeVerifier : public TypeVerifier
{
public:
    DateTypeVerifier* clone() const override { return new DateTypeVerifier(*this); }
    QString defaultValue() const override;
    VerificationResult verify(const Variable& variable) const override;
};

// Accepts a value only when it is one of the values the variable itself
// offers, comparing first tokens so that suggestion comments do not count.
// The suggestions are asked afresh at every check; what a suggester raises
// passes through.
class SuggestionVerifier : public TypeVerifier
{
public:
    SuggestionVerifier* clone() const override { return new SuggestionVerifier(*this); }
    QString defaultValue() const override { return {}; }
    VerificationResult verify(const Variable& variable) const override;
};

} // namespace coline2
