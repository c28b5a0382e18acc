#include "version.h"

#include <istream>
#include <locale>
#include <ostream>
#include <sstream>
#include <vector>

namespace common {

namespace {

quint64 pack(quint32 major, quint32 minor, quint32 patch)
{
    return quint64(quint16(major)) << 32 | quint64(quint16(minor)) << 16 | quint16(patch);
}

// Zero-filled to at least `width` digits; a wider number is printed whole.
std::string padded(unsigned number, std::size_t width)
{
    std::string digits = std::to_string(number);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

} // namespace

version::version(quint32 major, quint32 minor, quint32 patch, char separator)
    : value_(pack(major, minor, patch)), separator_(separator)
{
}

version::version(quint32 major, quint32 minor, quint32 thousands, quint32 units, char separator)
    : version(major, minor, thousands * 1000 + units, separator)
{
}

version::version(quint64 packed, char separator) : value_(packed), separator_(separator) {}

version::version(const QString& text, char separator) : version(text.toStdString(), separator) {}

version::version(const std::string& text, char separator)
    : value_(parse(text, '.').value_), separator_(separator)
{
}

version version::fromNumber(qint32 number, char separator)
{
    return version(quint32(number / 1000000), quint32(number % 1000000 / 10000), quint32(number % 10000),
                   separator);
}

qint32 version::toNumber(quint32 major, quint32 minor, quint32 thousands, quint32 units)
{
    return qint32(major * 1000000u + minor * 10000u + thousands * 1000u + units);
}

version version::parse(const std::string& text, char split)
{
    std::vector<std::string> components;
    std::istringstream in(text);
    for (std::string component; std::getline(in, component, split);) components.push_back(component);
    while (components.size() < 3) components.emplace_back("0");

    quint64 value = 0;
    for (const std::string& component : components) {
        // The standard extraction: leading blanks skipped, trailing text ignored
        // ("11beta" is 11), and a minus sign negates modulo 65536.
        std::istringstream number(component);
        number.imbue(std::locale::classic());
        unsigned short n = 0;
        number >> n;
        value = value << 16 | n;
        if (number.fail()) {
            const std::string s(1, split);
            throw exc::VersionFromStringFormatError(exc::kNotAvailable, exc::kNotAvailable,
                                                    "Can't extract version number X" + s + "Y" + s
                                                        + "Z from input string " + text + "!");
        }
    }
    return version(value, split);
}

void version::setMajor(quint32 major) { value_ = pack(major, minor(), patch()); }
void version::setMinor(quint32 minor) { value_ = pack(major(), minor, patch()); }
void version::setPatch(quint32 patch) { value_ = pack(major(), minor(), patch); }

void version::swap(version& other) noexcept
{
    std::swap(value_, other.value_);
    std::swap(separator_, other.separator_);
}

std::string version::toString() const
{
    return std::to_string(major()) + separator_ + std::to_string(minor()) + separator_ + std::to_string(patch());
}

QString version::toQString() const { return QString::fromStdString(toString()); }

std::string version::toPaddedString() const
{
    return padded(major(), 4) + separator_ + padded(minor(), 4) + separator_ + padded(patch(), 4);
}

QString version::toPaddedQString() const { return QString::fromStdString(toPaddedString()); }

std::string version::toReleaseString() const
{
    const bool thousand = patch() >= 1000;
    return padded(major(), 2) + separator_ + padded(minor(), 2) + separator_ + (thousand ? '1' : '0')
        + separator_ + padded(thousand ? patch() - 1000u : patch(), 3);
}

bool version::operator<(const version& other) const
{
    return (value_ & 0xFFFF'FFFF'FFFFull) < (other.value_ & 0xFFFF'FFFF'FFFFull);
}

std::ostream& operator<<(std::ostream& out, const version& v) { return out << v.toString(); }

std::istream& operator>>(std::istream& in, version& v)
{
    std::string word;
    if (in >> word) v.value_ = version::parse(word, '.').value();
    return in;
}

QDataStream& operator<<(QDataStream& out, const version& v)
{
    return out << qint8(v.separator()) << qint64(v.value());
}

QDataStream& operator>>(QDataStream& in, version& v)
{
    qint8 separator = 0;
    qint64 value = 0;
    in >> separator >> value;
    v.separator_ = char(separator);
    v.value_ = quint64(value);
    return in;
}

} // namespace common
