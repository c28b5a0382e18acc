#pragma once

#include "exceptions.h"

#include <QDataStream>
#include <QString>
#include <QtGlobal>

namespace common::exc {
VX_DECLARE_EXCEPTION(FactoryIdZeroError);
VX_DECLARE_EXCEPTION(FactoryIdConversionError);
VX_DECLARE_EXCEPTION(NoSuchCreatorException);
VX_DECLARE_EXCEPTION(IdAlreadyUsedException);
} // namespace common::exc

namespace common::factory {

// The 128-bit name of a registered class. Classes use the integer form (high
// word 0, their fixed number in the low word); the name form takes both words
// from the MD5 of a name, so the two forms never meet.
class FactoryId
{
public:
    FactoryId() = default;
    // With second 0 this is the integer form of first.
    explicit FactoryId(quint64 first, quint64 second = 0);
    // Throws exc::FactoryIdZeroError when a word of the digest is 0.
    explicit FactoryId(const QString& name);

    quint64 high() const { return high_; }
    quint64 low() const { return low_; }

    // High then low word in unpadded lower-case hex: 0x1451DAB1 gives "01451dab1".
    QString toString() const;
    // Throws exc::FactoryIdConversionError for an id that is not of the integer form.
    quint64 toInteger() const;

    bool operator==(const FactoryId& other) const { return high_ == other.high_ && low_ == other.low_; }
    bool operator<(const FactoryId& other) const
    {
        return high_ != other.high_ ? high_ < other.high_ : low_ < other.low_;
    }
    bool operator<=(const FactoryId& other) const { return *this < other || *this == other; }

private:
    friend QDataStream& operator>>(QDataStream& in, FactoryId& id);

    quint64 high_ = 0;
    quint64 low_ = 0;
};

// 16 bytes: high word, then low word, each as qint64.
QDataStream& operator<<(QDataStream& out, const FactoryId& id);
QDataStream& operator>>(QDataStream& in, FactoryId& id);

} // namespace common::factory
