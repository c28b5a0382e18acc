#include "crypto/decrypting_device.h"

#include "crypto/crypto_errors.h"

#include <QByteArray>
#include <QtEndian>

namespace crypto {

std::unique_ptr<QIODevice> openDecryptingDevice(QIODevice& device)
{
    const QIODevice::OpenMode mode = device.openMode();
    if (!(mode & QIODevice::ReadOnly) || (mode & QIODevice::WriteOnly))
        return nullptr;

    // peek leaves the position where it was, on sequential devices too.
    const QByteArray head = device.peek(8);
    if (head.size() != 8 || qFromBigEndian<quint64>(head.constData()) != kEncipheredStreamMarker)
        return nullptr;

    throw common::exc::KeyNotFoundError(__FILE__, std::to_string(__LINE__), "Can not find requested algorithm!");
}

} // namespace crypto
