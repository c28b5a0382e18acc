#include "parser/TypeVerifiers.h"

#include "parser/Tokenizer.h"
#include "parser/Variable.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <array>

namespace coline2 {

namespace {

QString valueText(const Variable& variable)
{
    return variable.value().toQString();
}

VerificationResult result(bool valid)
{
    return VerificationResult{valid, QString()};
}

template <NumberKind Kind>
constexpr const char* allowedCharactersOf()
{
    switch (Kind) {
    case NumberKind::Int:
    case NumberKind::Short:
    case NumberKind::Long:
        return "+-0123456789";
    case NumberKind::UnsignedInt:
    case NumberKind::UnsignedShort:
    case NumberKind::UnsignedLong:
        return "+0123456789";
    case NumberKind::Float:
    case NumberKind::Double:
        return "+-0123456789.eE";
    }
    return "";
}

template <NumberKind Kind>
bool converts(const QString& text)
{
    bool ok = false;
    switch (Kind) {
    case NumberKind::Int:
    case NumberKind::Long:
        text.toInt(&ok, 10);
        break;
    case NumberKind::UnsignedInt:
    case NumberKind::UnsignedLong:
        text.toUInt(&ok, 10);
        break;
    case NumberKind::Short:
        text.toShort(&ok, 10);
        break;
    case NumberKind::UnsignedShort:
        text.toUShort(&ok, 10);
        break;
    case NumberKind::Float:
        text.toFloat(&ok);
        break;
    case NumberKind::Double:
        text.toDouble(&ok);
        break;
    }
    return ok;
}

} // namespace

VerificationResult QStringTypeVerifier::verify(const Variable& /*variable*/) const
{
    return result(true);
}

StringComparisonTypeVerifier::StringComparisonTypeVerifier(QString allowedCharacters)
    : allowed_(std::move(allowedCharacters))
{
}

bool StringComparisonTypeVerifier::hasOnlyAllowedCharacters(const QString& text) const
{
    return std::all_of(text.cbegin(), text.cend(), [this](QChar c) { return allowed_.contains(c, Qt::CaseSensitive); });
}

VerificationResult StringComparisonTypeVerifier::verify(const Variable& variable) const
{
    return result(hasOnlyAllowedCharacters(valueText(variable)));
}

VerificationResult CharTypeVerifier::verify(const Variable& variable) const
{
    return result(valueText(variable).size() == 1);
}

template <NumberKind Kind>
NumericTypeVerifier<Kind>::NumericTypeVerifier()
    : StringComparisonTypeVerifier(QString::fromLatin1(allowedCharactersOf<Kind>()))
{
}

template <NumberKind Kind>
VerificationResult NumericTypeVerifier<Kind>::verify(const Variable& variable) const
{
    const QString text = valueText(variable);
    return result(this->hasOnlyAllowedCharacters(text) && converts<Kind>(text));
}

template class NumericTypeVerifier<NumberKind::Int>;
template class NumericTypeVerifier<NumberKind::UnsignedInt>;
template class NumericTypeVerifier<NumberKind::Short>;
template class NumericTypeVerifier<NumberKind::UnsignedShort>;
template class NumericTypeVerifier<NumberKind::Long>;
template class NumericTypeVerifier<NumberKind::UnsignedLong>;
template class NumericTypeVerifier<NumberKind::Float>;
template class NumericTypeVerifier<NumberKind::Double>;

VerificationResult BoolTypeVerifier::verify(const Variable& variable) const
{
    static constexpr std::array<const char*, 16> kWords = {
        "false", "False", "true", "True", "1", "0", "Yes", "No",
        "YES",   "NO",    "yes",  "no",   "Y", "N", "y",   "n",
    };
    const QString text = valueText(variable);
    return result(std::any_of(kWords.cbegin(), kWords.cend(),
                              [&text](const char* word) { return text == QLatin1String(word); }));
}

QString DateTypeVerifier::defaultValue() const
{
    return QDate::currentDate().toString(Qt::TextDate);
}

VerificationResult DateTypeVerifier::verify(const Variable& variable) const
{
    return result(QDateTime::fromString(valueText(variable), Qt::ISODate).isValid());
}

VerificationResult SuggestionVerifier::verify(const Variable& variable) const
{
    const QString text = valueText(variable);
    const QStringList suggestions = variable.suggestValues(text, QStringList());
    // A suggestion's value is its first token on the command line; the value
    // itself is compared unsplit, as it was entered.
    const QString wanted = firstToken(text);
    for (const QString& suggestion : suggestions) {
        const QStringList tokens = tokenize(suggestion, true);
        const QString offered = tokens.isEmpty() ? QString() : tokens.first();
        if (offered == wanted) {
            return result(true);
        }
    }
    return result(false);
}

} // namespace coline2
