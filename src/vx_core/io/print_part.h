#pragma once

// The part kinds that vx::io::print accepts. Every kind has three renderings:
// the echo to a console stream, the text for the repeat check, and the text a
// sink receives. A new kind of the engine adds a specialisation of PrintPart
// next to its own type; the kernel string of common/ has its own here.

#include "CVXString.h"

#include <QString>

#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>

namespace vx::io {

struct endl_t {};
struct flush_t {};
inline constexpr endl_t endl{};
inline constexpr flush_t flush{};

template <class T, class Enable = void>
struct PrintPart; // static void echo(std::ostream&, const T&);
                  // static void repeatText(std::string&, const T&);
                  // static QString sinkText(const T&);

template <>
struct PrintPart<const char*>
{
    static void echo(std::ostream& os, const char* s) { os << (s ? s : ""); }
    static void repeatText(std::string& out, const char* s) { out += (s ? s : ""); }
    static QString sinkText(const char* s) { return QString::fromUtf8(s ? s : ""); }
};

template <>
struct PrintPart<QString>
{
    static void echo(std::ostream& os, const QString& s) { os << s.toStdString(); }
    static void repeatText(std::string& out, const QString& s) { out += s.toStdString(); }
    static QString sinkText(const QString& s) { return s; }
};

template <>
struct PrintPart<std::string>
{
    static void echo(std::ostream& os, const std::string& s) { os << s; }
    static void repeatText(std::string& out, const std::string& s) { out += s; }
    static QString sinkText(const std::string& s) { return QString::fromStdString(s); }
};

template <>
struct PrintPart<bool>
{
    static void echo(std::ostream& os, bool b) { os << (b ? "1" : "0"); }
    static void repeatText(std::string& out, bool b) { out += (b ? "1" : "0"); }
    static QString sinkText(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
};

// 32-bit and 64-bit signed and unsigned integers: decimal digits.
template <class T>
struct PrintPart<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                     !std::is_same_v<T, char>>>
{
    static void echo(std::ostream& os, T v) { os << std::to_string(v); }
    static void repeatText(std::string& out, T v) { out += std::to_string(v); }
    static QString sinkText(T v) { return QString::number(v); }
};

template <>
struct PrintPart<endl_t>
{
    static void echo(std::ostream& os, endl_t) { os << std::endl; }
    static void repeatText(std::string& out, endl_t) { out += '\n'; }
};

template <>
struct PrintPart<flush_t>
{
    static void echo(std::ostream& os, flush_t) { os << std::flush; }
    static void repeatText(std::string&, flush_t) {}
};

// Maps an argument type to the part kind that renders it (arrays and char*
// to const char*, references and cv-qualifiers removed).
template <class T>
using PartKind = std::conditional_t<
    std::is_array_v<std::remove_cvref_t<T>> || std::is_same_v<std::decay_t<T>, char*>,
    const char*, std::remove_cvref_t<std::decay_t<T>>>;

// The kernel string as a print part: its bytes up to the first zero byte,
// decoded from UTF-8 for the sinks.
template <>
struct PrintPart<CVXString>
{
    static void echo(std::ostream& os, const CVXString& s) { os << s.GetString(); }
    static void repeatText(std::string& out, const CVXString& s) { out += s.GetString(); }
    static QString sinkText(const CVXString& s) { return QString::fromUtf8(s.GetString()); }
};

} // namespace vx::io
