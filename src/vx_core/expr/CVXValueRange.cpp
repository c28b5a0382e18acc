#include "expr/CVXValueRange.h"

#include "expr/hooks.h"
#include "expr/record_stream.h"

#include "common/scoped_c_locale.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

QString format(const char* pattern, double value)
{
    const common::ScopedCLocale cLocale;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return QString::fromLatin1(buffer);
}

// The value as the "%.15g" text gives it back, so that times compare as
// they were written.
double as15g(double value)
{
    return strtod_l(format("%.15g", value).toLatin1().constData(), nullptr, common::ScopedCLocale::handle());
}

bool evaluate(const QString& part, double& value)
{
    const QByteArray text = part.toUtf8();
    return core::expr::textEvaluator()(text.constData(), value);
}

// Positions outside parentheses, so that function arguments ("pow(2;3)")
// and "::" names do not split a range.
int findTopLevel(const QString& text, int from, bool (*matches)(const QString&, int))
{
    int depth = 0;
    for (int i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('(')) ++depth;
        else if (c == QLatin1Char(')')) --depth;
        else if (depth == 0 && matches(text, i)) return i;
    }
    return -1;
}

bool isStepSeparator(const QString& text, int i)
{
    if (text[i] == QLatin1Char(';')) return true;
    if (text[i] != QLatin1Char(':')) return false;
    const bool colonBefore = i > 0 && text[i - 1] == QLatin1Char(':');
    const bool colonAfter = i + 1 < text.size() && text[i + 1] == QLatin1Char(':');
    return !colonBefore && !colonAfter;
}

bool isRangeDots(const QString& text, int i)
{
    return text[i] == QLatin1Char('.') && i + 1 < text.size() && text[i + 1] == QLatin1Char('.');
}

std::vector<core::expr::HeatTreatmentSegment> currentSegments(bool& available)
{
    std::vector<core::expr::HeatTreatmentSegment> segments;
    const core::expr::SegmentProvider provider = core::expr::segmentProvider();
    available = provider && provider(segments);
    return segments;
}

} // namespace

bool CVXValueRange::Parse(const QString& input)
{
    *this = CVXValueRange();
    QString text = input.trimmed().toLower();
    if (text == QLatin1String("auto")) return true;

    if (text.startsWith(QLatin1Char(']'))) {
        LowerOpen = true;
        text.remove(0, 1);
    }
    QString stepsPart;
    const int separator = findTopLevel(text, 0, isStepSeparator);
    if (separator >= 0) {
        UseStepWidth = text[separator] == QLatin1Char(';');
        stepsPart = text.mid(separator + 1).trimmed();
        text.truncate(separator);
    }
    QString lowerPart = text;
    QString upperPart;
    const int dots = findTopLevel(text, 0, isRangeDots);
    if (dots >= 0) {
        lowerPart = text.left(dots);
        upperPart = text.mid(dots + 2).trimmed();
        if (upperPart.endsWith(QLatin1Char('['))) {
            UpperOpen = true;
            upperPart.chop(1);
        }
    }

    double value = 0.0;
    lowerPart = lowerPart.trimmed();
    upperPart = upperPart.trimmed();
    if (!lowerPart.isEmpty() && evaluate(lowerPart, value)) {
        Lower = value;
        LowerAuto = false;
    }
    if (!upperPart.isEmpty() && evaluate(upperPart, value)) {
        Upper = value;
        UpperAuto = false;
    }
    if (!stepsPart.isEmpty() && evaluate(stepsPart, value)) {
        if (UseStepWidth) {
            StepWidth = value;
            StepsAuto = false;
        } else if (std::isfinite(value) && std::fabs(value) <= std::numeric_limits<int>::max()) {
            Steps = static_cast<int>(value);
            StepsAuto = false;
        }
    }
    BothAuto = LowerAuto && UpperAuto;
    return true;
}

QString CVXValueRange::ToString() const
{
    if (LowerAuto && UpperAuto && StepsAuto) return QStringLiteral("auto");
    QString text;
    if (LowerOpen) text += QLatin1Char(']');
    if (!LowerAuto) text += format("%.15g", Lower);
    text += QLatin1String("..");
    if (!UpperAuto) text += format("%.15g", Upper);
    if (UpperOpen) text += QLatin1Char('[');
    if (!StepsAuto) {
        if (UseStepWidth)
            text += QLatin1Char(';') + format("%f", StepWidth);
        else
            text += QLatin1Char(':') + QString::number(Steps);
    }
    return text;
}

QString CVXValueRange::ToSegmentString() const
{
    if (LowerAuto && UpperAuto && StepsAuto) return QStringLiteral("auto");
    bool available = false;
    const auto segments = currentSegments(available);
    if (!available || segments.empty()) return QString();

    QString lowerText;
    QString upperText;
    bool matched = false;
    if (!LowerAuto) {
        lowerText = format("%.15g", Lower);
        const double lower = as15g(Lower);
        for (size_t i = 0; i < segments.size(); ++i) {
            if (as15g(segments[i].start) == lower) {
                lowerText = QStringLiteral("s%1").arg(i);
                matched = true;
                break;
            }
        }
    }
    if (!UpperAuto) {
        upperText = format("%.15g", Upper);
        const double upper = as15g(Upper);
        for (size_t j = 0; j < segments.size(); ++j) {
            if (as15g(segments[j].start + segments[j].duration) == upper) {
                upperText = QStringLiteral("s%1").arg(j);
                matched = true;
                break;
            }
        }
    }
    if (!matched) {
        const auto& last = segments.back();
        return format("%.15g", segments.front().start) + QLatin1String("..")
            + format("%.15g", last.start + last.duration);
    }
    return lowerText + QLatin1String("..") + upperText;
}

bool CVXValueRange::ExpandSegments(QString& text)
{
    if (!text.contains(QLatin1Char('s'))) return false;
    bool available = false;
    const auto segments = currentSegments(available);
    if (!available || segments.empty()) return false;

    static const QRegularExpression reference(QStringLiteral("^s(\\d+)$"));
    QString spaced = text;
    spaced.replace(QLatin1String(".."), QLatin1String(" .. "));
    const QStringList tokens = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);

    QString result;
    bool expanded = false;
    for (int k = 0; k < tokens.size(); ++k) {
        const QRegularExpressionMatch match = reference.match(tokens[k]);
        const bool first = k == 0;
        const bool last = k == tokens.size() - 1;
        if (!match.hasMatch() || (!first && !last)) {
            result += tokens[k];
            continue;
        }
        bool ok = false;
        const qulonglong index = match.captured(1).toULongLong(&ok);
        if (!ok || index >= segments.size()) return false;
        const auto& segment = segments[index];
        result += format("%.15g", first ? segment.start : segment.start + segment.duration);
        expanded = true;
    }
    if (!expanded) return false;
    if (!result.contains(QLatin1String(".."))) result += QLatin1String("..");
    if (result.endsWith(QLatin1String(".."))) {
        const auto& lastSegment = segments.back();
        result += QString::number(lastSegment.start + lastSegment.duration, 'g', 6);
    }
    text = result;
    return true;
}

bool CVXValueRange::Write(ChunkedDataStream& stream) const
{
    QDataStream& s = *stream.stream;
    s << Lower << Upper << qint32(Steps);
    for (bool flag : {LowerAuto, UpperAuto, StepsAuto, LowerOpen, UpperOpen}) s << qint32(flag ? 1 : 0);
    s << qint32(UseStepWidth ? 1 : 0) << StepWidth << qint32(0);
    return true;
}

bool CVXValueRange::Read(ChunkedDataStream& stream, qint64 fileVersion)
{
    namespace record = core::expr::record;
    Lower = record::read<double>(stream);
    Upper = record::read<double>(stream);
    Steps = record::read<qint32>(stream);
    for (bool* flag : {&LowerAuto, &UpperAuto, &StepsAuto, &LowerOpen, &UpperOpen})
        *flag = record::read<qint32>(stream) != 0;
    BothAuto = LowerAuto && UpperAuto;
    if (fileVersion < kStepWidthVersion) return true;
    UseStepWidth = record::read<qint32>(stream) != 0;
    StepWidth = record::read<double>(stream);
    if (record::read<qint32>(stream) != 0) record::read<qint32>(stream);
    return true;
}
