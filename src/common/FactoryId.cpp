#include "FactoryId.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace common::factory {

FactoryId::FactoryId(quint64 first, quint64 second)
    : high_(second != 0 ? first : 0), low_(second != 0 ? second : first)
{
}

FactoryId::FactoryId(const QString& name)
{
    const QByteArray digest = QCryptographicHash::hash(name.toLatin1(), QCryptographicHash::Md5);
    QDataStream in(digest);
    in >> *this;
    if (high_ == 0 || low_ == 0)
        throw exc::FactoryIdZeroError(exc::kNotAvailable, exc::kNotAvailable,
                                      QStringLiteral("FactoryId created zero-hash from \"%1\"!").arg(name));
}

QString FactoryId::toString() const { return QString::number(high_, 16) + QString::number(low_, 16); }

quint64 FactoryId::toInteger() const
{
    if (high_ != 0)
        throw exc::FactoryIdConversionError(
            exc::kNotAvailable, exc::kNotAvailable,
            QStringLiteral("Factory-id '%1' can not be converted to integer number").arg(toString()));
    return low_;
}

QDataStream& operator<<(QDataStream& out, const FactoryId& id)
{
    return out << qint64(id.high()) << qint64(id.low());
}

QDataStream& operator>>(QDataStream& in, FactoryId& id)
{
    qint64 high = 0;
    qint64 low = 0;
    in >> high >> low;
    id.high_ = quint64(high);
    id.low_ = quint64(low);
    return in;
}

} // namespace common::factory
