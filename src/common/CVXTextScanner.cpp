#include "CVXTextScanner.h"

#include "scoped_c_locale.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isQuote(char c)
{
    return c == '\'' || c == '"';
}

bool isSign(char c)
{
    return c == '+' || c == '-';
}

const char* skipDelimitersFrom(const char* p)
{
    while (CVXTextScanner::IsDelimiter(*p)) ++p;
    return p;
}

} // namespace

bool CVXTextScanner::IsDelimiter(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '!';
}

bool CVXTextScanner::IsOneOf(char c, const char* set)
{
    // The zero byte ends the text; it is in no set (strchr would find the set's own end).
    if (c == '\0' || !set || !std::strchr(set, c)) return false;
    lastDelimiter_ = c;
    return true;
}

void CVXTextScanner::SkipDelimiters(const char*& cursor)
{
    if (!cursor) return;
    while (IsDelimiter(*cursor)) lastDelimiter_ = *cursor++;
}

template <class Stop>
bool CVXTextScanner::Collect(CVXString& target, const char*& cursor, int maxLength, Stop stop)
{
    const char* start = cursor;
    const char* p = cursor;
    while (*p != '\0' && !stop(*p)) {
        if (p - start >= maxLength) break;
        ++p;
    }
    target = std::string(start, p).c_str();
    cursor = p;
    return *p == '\0' || stop(*p);
}

bool CVXTextScanner::ReadToken(CVXString& target, const char*& cursor, int maxLength, bool noQuotes)
{
    target.Empty();
    if (!cursor) return false;
    SkipDelimiters(cursor);
    if (isQuote(*cursor) && !noQuotes) return ReadQuoted(target, cursor, maxLength);
    if (!Collect(target, cursor, maxLength, IsDelimiter)) return false;
    // The delimiter that ends a token is stepped over but not recorded.
    if (*cursor == '\0')
        lastDelimiter_ = 0;
    else
        ++cursor;
    return true;
}

bool CVXTextScanner::ReadTokenUntil(CVXString& target, const char*& cursor, const char* set, int maxLength,
                                    bool noQuotes, bool noSkip)
{
    target.Empty();
    if (!cursor) return false;
    if (!noSkip) SkipDelimiters(cursor);
    if (isQuote(*cursor) && !noQuotes) return ReadQuoted(target, cursor, maxLength);
    const auto inSet = [set](char c) { return set && std::strchr(set, c); };
    if (!Collect(target, cursor, maxLength, inSet)) return false;
    if (*cursor == '\0')
        lastDelimiter_ = 0;
    else
        IsOneOf(*cursor++, set);
    return true;
}

bool CVXTextScanner::ReadQuoted(CVXString& target, const char*& cursor, int maxLength)
{
    target.Empty();
    if (!cursor) return false;
    SkipDelimiters(cursor);
    const char quote = *cursor;
    if (!isQuote(quote)) return false;
    ++cursor;
    if (!Collect(target, cursor, maxLength, [quote](char c) { return c == quote; })) return false;
    if (*cursor == '\0') return false; // no closing quote
    ++cursor;
    if (*cursor == '\0')
        lastDelimiter_ = 0;
    else
        ++cursor; // the character after the closing quote, whatever it is
    return true;
}

bool CVXTextScanner::ReadInt(int& value, const char*& cursor)
{
    if (!cursor) return false;
    SkipDelimiters(cursor);
    if (isSign(*cursor)) {
        if (!isDigit(cursor[1])) {
            ++cursor;
            return false;
        }
    } else if (!isDigit(*cursor)) {
        return false;
    }
    char* end = nullptr;
    const long parsed = std::strtol(cursor, &end, 10);
    value = static_cast<int>(parsed < INT_MIN ? INT_MIN : parsed > INT_MAX ? INT_MAX : parsed);
    cursor = end;
    return true;
}

bool CVXTextScanner::ReadDouble(double& value, const char*& cursor)
{
    if (!cursor) return false;
    SkipDelimiters(cursor);
    const auto startsNumber = [](char c) { return isDigit(c) || c == '.' || c == ','; };
    double sign = 1.0;
    if (isSign(*cursor)) {
        if (!startsNumber(*skipDelimitersFrom(cursor + 1))) return false;
        if (*cursor == '-') sign = -1.0;
        ++cursor;
        SkipDelimiters(cursor);
    } else if (!startsNumber(*cursor)) {
        return false;
    }

    // The number ends before the first blank; "," and "." both separate the
    // decimals, and the copy is read in the C locale whatever the host set.
    std::string copy(cursor, std::strcspn(cursor, " "));
    for (char& c : copy) {
        if (c == ',') c = '.';
    }
    value = sign * strtod_l(copy.c_str(), nullptr, common::ScopedCLocale::handle());

    while (isDigit(*cursor) || *cursor == ',' || *cursor == '.') ++cursor;
    if (*cursor == 'E' || *cursor == 'e') {
        ++cursor;
        if (isSign(*cursor)) ++cursor;
        while (isDigit(*cursor)) ++cursor;
    }
    return true;
}

bool CVXTextScanner::ReadLine(CVXString& target, const char*& cursor, int maxLength)
{
    target.Empty();
    if (!cursor) return false;
    SkipDelimiters(cursor);
    return Collect(target, cursor, maxLength, [](char c) { return c == '\n' || c == '\r'; });
}

void CVXTextScanner::ToUpper(char* text)
{
    for (; text && *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

void CVXTextScanner::ToLower(char* text)
{
    for (; text && *text; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}
