#pragma once

#include "exceptions.h"

#include <QDataStream>
#include <QString>
#include <QtGlobal>

#include <iosfwd>
#include <string>

namespace common::exc {
VX_DECLARE_EXCEPTION(VersionFromStringFormatError);
} // namespace common::exc

namespace common {

// A program or data version: three unsigned 16-bit numbers packed into 64 bits
// (major in bits 32-47, minor in 16-31, patch in 0-15) and the character that
// separates them in text. Bits 48-63 are only set by parsing a text of four or
// more components.
struct version
{
    // 0.0.0 with ".".
    version() = default;
    version(quint32 major, quint32 minor, quint32 patch, char separator);
    // The release form: patch = thousands * 1000 + units.
    version(quint32 major, quint32 minor, quint32 thousands, quint32 units, char separator);
    version(quint64 packed, char separator);
    // Always split at ".", whatever separator is stored.
    version(const QString& text, char separator);
    version(const std::string& text, char separator);

    // The compact decimal form of files, major * 1000000 + minor * 10000 + patch.
    static version fromNumber(qint32 number, char separator = '.');
    static qint32 toNumber(quint32 major, quint32 minor, quint32 thousands, quint32 units);

    // Packs the components of `text` split at `split`, padded with "0" to three;
    // throws exc::VersionFromStringFormatError on a component without a number.
    static version parse(const std::string& text, char split);

    quint16 major() const { return quint16(value_ >> 32); }
    quint16 minor() const { return quint16(value_ >> 16); }
    quint16 patch() const { return quint16(value_); }
    quint64 value() const { return value_; }
    char separator() const { return separator_; }

    void setMajor(quint32 major);
    void setMinor(quint32 minor);
    void setPatch(quint32 patch);
    void swap(version& other) noexcept;

    // 6.11.47
    std::string toString() const;
    QString toQString() const;
    // 0006.0011.0047
    std::string toPaddedString() const;
    QString toPaddedQString() const;
    // 06.11.0.047
    std::string toReleaseString() const;

    // Equality sees all 64 bits, ordering only major, minor and patch.
    bool operator==(const version& other) const { return value_ == other.value_; }
    bool operator<(const version& other) const;

private:
    friend std::istream& operator>>(std::istream& in, version& v);
    friend QDataStream& operator>>(QDataStream& in, version& v);

    quint64 value_ = 0;
    char separator_ = '.';
};

std::ostream& operator<<(std::ostream& out, const version& v);
// Reads one word and keeps the target's separator; a parse error passes out.
std::istream& operator>>(std::istream& in, version& v);
// 9 bytes: the separator as qint8, then the packed value as qint64.
QDataStream& operator<<(QDataStream& out, const version& v);
QDataStream& operator>>(QDataStream& in, version& v);

} // namespace common
