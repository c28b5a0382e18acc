#include "states/export_line_format.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace vx::states {
namespace {

// Widths and precisions beyond this are no specifier: they would only ask the
// formatter for huge padding.
constexpr int kMaxWidthOrPrecision = 512;

struct Escape
{
    QRegularExpression pattern;
    QString replacement;
};

// Each escape counts only when its backslash does not follow another one.
const std::array<Escape, 11>& escapes()
{
    static const std::array<Escape, 11> table{{
        {QRegularExpression(R"((?<!\\)\\a)"), QString(QChar(7))},
        {QRegularExpression(R"((?<!\\)\\b)"), QString(QChar(8))},
        {QRegularExpression(R"((?<!\\)\\r)"), QString(QChar(13))},
        {QRegularExpression(R"((?<!\\)\\")"), QStringLiteral("\"")},
        {QRegularExpression(R"((?<!\\)\\f)"), QString(QChar(12))},
        {QRegularExpression(R"((?<!\\)\\t)"), QString(QChar(9))},
        {QRegularExpression(R"((?<!\\)\\n)"), QString(QChar(10))},
        {QRegularExpression(R"((?<!\\)\\0)"), QString()},
        {QRegularExpression(R"((?<!\\)\\v)"), QString(QChar(11))},
        {QRegularExpression(R"((?<!\\)\\\?)"), QStringLiteral("?")},
        {QRegularExpression(R"((?<!\\)\\\\)"), QStringLiteral("\\")},
    }};
    return table;
}

enum Conversion { P, X, G, F, E, LLU, LU, U, LLI, LI, I, LLD, LD, D, S, C, kConversions };

// Indexed by Conversion; tried from the last to the first.
const std::array<QRegularExpression, kConversions>& FormatSpecifierPatterns()
{
    static const std::array<QRegularExpression, kConversions> table{{
        QRegularExpression(R"(%([\.\d]+)?p\b)"),
        QRegularExpression(R"(%([\.\d]+)?x\b)"),
        QRegularExpression(R"(%([\.\d]+)?g\b)"),
        QRegularExpression(R"(%([\.\d]+)?f\b)"),
        QRegularExpression(R"(%([\.\d]+)?e\b)"),
        QRegularExpression(R"(%([\.\d]+)?llu\b)"),
        QRegularExpression(R"(%([\.\d]+)?(?<!l)lu\b)"),
        QRegularExpression(R"(%([\.\d]+)?(?<!l)u\b)"),
        QRegularExpression(R"(%([\.\d]+)?lli\b)"),
        QRegularExpression(R"(%([\.\d]+)?(?<!l)li\b)"),
        QRegularExpression(R"(%([\.\d]+)?(?<!l)i\b)"),
        QRegularExpression(R"(%([\.\d]+)?lld\b)"),
        QRegularExpression(R"(%([\.\d]+)?(?<!l)ld\b)"),
        QRegularExpression(R"(%([\.\d]+)?(?<!l)d\b)"),
        QRegularExpression(R"(%([\.\d]+)?s\b)"),
        QRegularExpression(R"(%([\.\d]+)?c\b)"),
    }};
    return table;
}

// At most one point, and width and precision within the limit.
bool saneGroup(const QString& group)
{
    const QStringList parts = group.split(QLatin1Char('.'));
    if (parts.size() > 2) return false;
    for (const QString& part : parts) {
        if (part.isEmpty()) continue;
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n > kMaxWidthOrPrecision) return false;
    }
    return true;
}

// The conversion of a matched specifier and its digits-and-points group.
std::pair<Conversion, QByteArray> conversionOf(const QString& specifier)
{
    const auto& patterns = FormatSpecifierPatterns();
    for (int i = kConversions - 1; i >= 0; --i) {
        const QRegularExpressionMatch m =
            patterns[i].match(specifier, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (m.hasMatch()) return {static_cast<Conversion>(i), m.captured(1).toLatin1()};
    }
    return {kConversions, QByteArray()};
}

template <class Int>
Int saturate(double value)
{
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    if (t <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    if (t >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    return static_cast<Int>(t);
}

QByteArray spec(const QByteArray& group, const char* conversion) { return "%" + group + conversion; }

} // namespace

QRegularExpressionMatch MatchFormatSpecifier(const QString& text, qsizetype offset)
{
    const auto& patterns = FormatSpecifierPatterns();
    for (int i = kConversions - 1; i >= 0; --i) {
        QRegularExpressionMatch m =
            patterns[i].match(text, offset, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) continue;
        if (!saneGroup(m.captured(1))) break;
        return m;
    }
    return QRegularExpressionMatch();
}

QString FormatTextArgument(const QString& specifier, const QByteArray& text)
{
    const auto [conversion, group] = conversionOf(specifier);
    if (conversion == C && !text.isEmpty()) return QString::asprintf(spec(group, "c").constData(), text.front());
    // An empty text has no first character: only the padding remains.
    return QString::asprintf(spec(group, "s").constData(), text.constData());
}

QString FormatNumberArgument(const QString& specifier, double value)
{
    const auto [conversion, group] = conversionOf(specifier);
    switch (conversion) {
    case D:
    case I:
    case LD:
    case LI: return QString::asprintf(spec(group, "d").constData(), saturate<std::int32_t>(value));
    case LLD:
    case LLI:
        return QString::asprintf(spec(group, "lld").constData(),
                                 static_cast<long long>(saturate<std::int64_t>(value)));
    case U:
    case LU: {
        // The low 32 bits of the 64-bit value.
        const auto low = static_cast<std::uint64_t>(saturate<std::int64_t>(value)) & 0xFFFFFFFFu;
        return QString::asprintf(spec(group, "u").constData(), static_cast<unsigned>(low));
    }
    case LLU:
        return QString::asprintf(spec(group, "llu").constData(),
                                 static_cast<unsigned long long>(saturate<std::uint64_t>(value)));
    case X:
    case P:
        return QString::asprintf(spec(group, "llx").constData(),
                                 static_cast<unsigned long long>(saturate<std::int64_t>(value)));
    case E: return QString::asprintf(spec(group, "e").constData(), value);
    case F: return QString::asprintf(spec(group, "f").constData(), value);
    case G: return QString::asprintf(spec(group, "g").constData(), value);
    default: return specifier;
    }
}

QString FormatExportLine(const char* format, const QList<double>& values, const QList<QByteArray>& texts)
{
    QString text = QString::fromUtf8(format ? format : "");
    for (const Escape& escape : escapes()) text.replace(escape.pattern, escape.replacement);

    QString line;
    qsizetype k = 0;
    for (qsizetype p = 0; p < text.size();) {
        const QRegularExpressionMatch m = MatchFormatSpecifier(text, p);
        if (!m.hasMatch()) {
            line += text[p++];
            continue;
        }
        const QString specifier = m.captured(0);
        if (specifier.endsWith(QLatin1Char('s')) || specifier.endsWith(QLatin1Char('c')))
            line += FormatTextArgument(specifier, k < texts.size() ? texts[k] : QByteArrayLiteral("ERROR"));
        else
            line += k < values.size() ? FormatNumberArgument(specifier, values[k]) : QStringLiteral("ERROR");
        p += m.capturedLength(0);
        ++k;
    }
    return line;
}

} // namespace vx::states
