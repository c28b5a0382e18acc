#include "text_helpers.h"

#include "exceptions.h"

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void throwTooSmall()
{
    throw common::exc::OutOfBoundsException("CopyString", common::exc::kNotAvailable,
                                            "Destination array is not large enough to hold source string.");
}

void checkCount(int count)
{
    if (count < 0)
        throw common::exc::InvalidArgumentException("CopyString", common::exc::kNotAvailable, "negative character count");
}

template <class Parts, class Separator>
auto join(const Parts& parts, const Separator& separator)
{
    typename Parts::value_type result;
    bool first = true;
    for (const auto& part : parts) {
        if (!first) result += separator;
        result += part;
        first = false;
    }
    return result;
}

} // namespace

const std::vector<QChar>& DefaultSeparators()
{
    static const std::vector<QChar> separators{QChar(' '), QChar('\t')};
    return separators;
}

int StringLength(const char* text, int maxLength)
{
    if (!text || maxLength <= 0) return 0;
    return static_cast<int>(strnlen(text, static_cast<size_t>(maxLength)));
}

char* CopyString(char* buffer, int bufferSize, const char* source, int count)
{
    checkCount(count);
    if (count >= bufferSize) throwTooSmall();
    if (count > 0) std::memcpy(buffer, source, static_cast<size_t>(count));
    buffer[count] = '\0';
    return buffer;
}

char* CopyString(char* buffer, int bufferSize, const char* source)
{
    const size_t length = source ? std::strlen(source) : 0;
    if (length >= static_cast<size_t>(std::max(bufferSize, 0))) throwTooSmall();
    return CopyString(buffer, bufferSize, source, static_cast<int>(length));
}

char* AppendString(char* buffer, int bufferSize, const char* source, int count)
{
    checkCount(count);
    const int current = StringLength(buffer, bufferSize);
    if (static_cast<long long>(current) + count >= bufferSize) throwTooSmall();
    if (count > 0) std::memcpy(buffer + current, source, static_cast<size_t>(count));
    buffer[current + count] = '\0';
    return buffer;
}

char* DuplicateString(const char* text)
{
    if (!text) return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

std::vector<QString> SplitString(const QString& text, const std::vector<QChar>& separators)
{
    std::vector<QString> parts;
    qsizetype start = -1; // start of the current run, -1 outside a run
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool atSeparator = i == text.size()
            || std::find(separators.begin(), separators.end(), text[i]) != separators.end();
        if (atSeparator && start >= 0) {
            parts.push_back(text.mid(start, i - start));
            start = -1;
        } else if (!atSeparator && start < 0) {
            start = i;
        }
    }
    return parts;
}

std::vector<QString> SplitString(const QString& text, const QString& separators)
{
    return SplitString(text, std::vector<QChar>(separators.begin(), separators.end()));
}

std::vector<QString> SplitString(const QString& text, QChar separator)
{
    return SplitString(text, std::vector<QChar>{separator});
}

std::vector<QString> SplitAtSeparators(const QString& text, const std::vector<QString>& separators)
{
    std::vector<QString> parts;
    QString rest = text;
    while (!rest.isEmpty()) {
        qsizetype best = -1;
        qsizetype bestLength = 0;
        for (const QString& separator : separators) {
            // An empty separator would match everywhere without consuming anything.
            if (separator.isEmpty()) continue;
            const qsizetype pos = rest.indexOf(separator, 0, Qt::CaseSensitive);
            if (pos >= 0 && (best < 0 || pos < best)) {
                best = pos;
                bestLength = separator.size();
            }
        }
        if (best < 0) {
            parts.push_back(rest);
            break;
        }
        parts.push_back(rest.left(best));
        rest.remove(0, best + bestLength);
    }
    return parts;
}

std::vector<QString> JoinQuotedTokens(const std::vector<QString>& tokens, const QString& quote)
{
    if (tokens.empty() || quote.isEmpty()) return tokens;
    const auto hasQuote = [&quote](const QString& t) { return t.contains(quote, Qt::CaseSensitive); };
    const auto quoted = std::count_if(tokens.begin(), tokens.end(), hasQuote);
    if (quoted == 0 || quoted % 2 != 0) return tokens;

    std::vector<QString> result;
    QString group;
    bool inGroup = false;
    for (const QString& token : tokens) {
        const bool bearsQuote = hasQuote(token);
        if (!inGroup && !bearsQuote) {
            result.push_back(token);
        } else if (!inGroup) {
            group = QString(token).remove(quote, Qt::CaseSensitive);
            inGroup = true;
        } else {
            group += QLatin1Char(' ') + QString(token).remove(quote, Qt::CaseSensitive);
            if (bearsQuote) {
                result.push_back(group);
                inGroup = false;
            }
        }
    }
    return result;
}

QString JoinStrings(const std::vector<QString>& parts, const QString& separator)
{
    return join(parts, separator);
}

QString JoinStrings(const std::vector<QString>& parts, QChar separator)
{
    return join(parts, separator);
}

std::string JoinStrings(const std::list<std::string>& parts, const std::string& separator)
{
    return join(parts, separator);
}

std::string JoinStrings(const std::list<std::string>& parts, char separator)
{
    return join(parts, separator);
}

bool EqualStrings(const QString& a, const QString& b, Qt::CaseSensitivity cs)
{
    return QString::compare(a, b, cs) == 0;
}

bool EqualStrings(const QString& a, const char* b, Qt::CaseSensitivity cs)
{
    return EqualStrings(a, QString::fromUtf8(b), cs);
}

bool EqualStrings(const char* a, const QString& b, Qt::CaseSensitivity cs)
{
    return EqualStrings(QString::fromUtf8(a), b, cs);
}

bool StartsWith(const QString& text, const QString& prefix)
{
    return text.size() >= prefix.size() && QStringView(text).left(prefix.size()) == prefix;
}

bool EndsWith(const QString& text, const QString& suffix)
{
    return text.size() >= suffix.size() && QStringView(text).right(suffix.size()) == suffix;
}

QList<QString> WrapText(const QString& text, int width)
{
    if (width < 0) return {text};
    width = std::max(width, 2);
    QList<QString> lines;
    QString rest = text;
    bool hardBreak = false; // set after a scan found no whitespace: cut the word
    while (!rest.isEmpty()) {
        bool broken = false;
        for (qsizetype k = width - 1; k >= 1; --k) {
            if (rest.size() <= k) {
                lines.append(rest);
                return lines;
            }
            if (rest[k].isSpace()) {
                lines.append(rest.left(k));
                rest.remove(0, k + 1);
                broken = true;
                break;
            }
            if (hardBreak) {
                lines.append(rest.left(k));
                rest.remove(0, k);
                hardBreak = false;
                broken = true;
                break;
            }
        }
        if (!broken) hardBreak = true;
    }
    return lines;
}

double StringSimilarity(const QString& a, const QString& b)
{
    const qsizetype shorter = std::min(a.size(), b.size());
    const qsizetype longer = std::max(a.size(), b.size());
    if (longer == 0) return 1.0;
    qsizetype score = -(longer - shorter);
    for (qsizetype i = 0; i < shorter; ++i) score += a[i] == b[i] ? 1 : -1;
    return score <= 0 ? 0.0 : static_cast<double>(score) / static_cast<double>(longer);
}
