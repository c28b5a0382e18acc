#include "database/database_text.h"

#include "common/scoped_c_locale.h"

#include <QStringDecoder>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vx::database {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isBlankText(const QByteArray& text)
{
    for (char c : text)
        if (!isBlank(c)) return false;
    return true;
}

} // namespace

QByteArray decodeDatabaseText(const QByteArray& raw)
{
    // Stateless: a sequence cut off at the end counts as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(raw);
    if (!utf8.hasError()) return text.toUtf8();
    return QString::fromLatin1(raw).toUtf8();
}

StatementList splitStatements(const QByteArray& text)
{
    StatementList result;
    Statement current;
    int line = 1;
    bool inComment = false;
    for (char c : text) {
        if (c == '\n') {
            ++line;
            inComment = false;
        }
        if (inComment) continue;
        if (c == '$') {
            inComment = true;
            continue;
        }
        if (c == '!') {
            if (!isBlankText(current.text)) result.statements.push_back(std::move(current));
            current = Statement();
            continue;
        }
        if (isBlank(c)) {
            if (!current.text.isEmpty() && !current.text.endsWith(' ')) current.text += ' ';
            continue;
        }
        if (current.text.isEmpty()) current.line = line;
        current.text += c;
    }
    if (!isBlankText(current.text)) result.unterminated = std::move(current);
    for (Statement& s : result.statements) s.text = s.text.trimmed();
    result.unterminated.text = result.unterminated.text.trimmed();
    return result;
}

std::vector<QByteArray> splitWords(QByteArrayView text)
{
    std::vector<QByteArray> words;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        const qsizetype start = i;
        while (i < text.size() && !isBlank(text[i])) ++i;
        if (i > start) words.emplace_back(text.data() + start, i - start);
    }
    return words;
}

bool parseNumber(QByteArrayView token, double& value)
{
    if (token.isEmpty()) return false;
    std::string digits(token.data(), token.size());
    for (char& c : digits) {
        if (c == 'd' || c == 'D') c = 'E';
        // strtod would also take "inf", "nan" and hexadecimal forms.
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' || c == 'e'
              || c == 'E'))
            return false;
    }
    char* end = nullptr;
    const double v = strtod_l(digits.c_str(), &end, common::ScopedCLocale::handle());
    if (end != digits.c_str() + digits.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool parseInteger(QByteArrayView token, int& value)
{
    bool ok = false;
    const int v = token.toInt(&ok);
    if (!ok) return false;
    value = v;
    return true;
}

QByteArray upperName(QByteArrayView name)
{
    QByteArray result(name.data(), name.size());
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

QByteArray clippedText(const QByteArray& text, int maxLength)
{
    if (text.size() <= maxLength) return text;
    int n = maxLength;
    // Step back over UTF-8 continuation bytes so no character is cut in two.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.left(n);
}

} // namespace vx::database
