#include "crypto/decrypting_device.h"

#include "crypto/Algorithm.h"
#include "crypto/KeyStore.h"
#include "crypto/SequentialCryptoDevice.h"
#include "crypto/crypto_errors.h"

#include "CreatorRegistry.h"
#include "ObjectIO.h"
#include "Serializeable.h"

#include <QDataStream>
#include <QString>

#include <string>

namespace crypto {

namespace {

[[noreturn]] void throwNoAlgorithm()
{
    throw common::exc::KeyNotFoundError(__FILE__, std::to_string(__LINE__), "Can not find requested algorithm!");
}

std::unique_ptr<Algorithm> readAlgorithm(QDataStream& in)
{
    std::unique_ptr<serialize::Serializeable> object;
    try {
        object = serialize::ObjectIO::instance().readObject(in);
    } catch (const common::exc::NoSuchCreatorException&) {
        throwNoAlgorithm();
    }
    auto* algorithm = dynamic_cast<Algorithm*>(object.get());
    if (!algorithm) throwNoAlgorithm();
    object.release();
    return std::unique_ptr<Algorithm>(algorithm);
}

} // namespace

std::unique_ptr<QIODevice> openDecryptingDevice(QIODevice& device)
{
    const QIODevice::OpenMode mode = device.openMode();
    if (!(mode & QIODevice::ReadOnly) || (mode & QIODevice::WriteOnly)) return nullptr;

    // A transaction gives the position back on sequential devices too.
    device.startTransaction();
    try {
        QDataStream in(&device);
        qint64 marker = 0;
        in >> marker;
        if (in.status() != QDataStream::Ok || quint64(marker) != kEncipheredStreamMarker) {
            device.rollbackTransaction();
            return nullptr;
        }
        std::unique_ptr<Algorithm> algorithm = readAlgorithm(in);
        KeyStore& store = KeyStore::instance();
        store.loadOnceIfEmpty();
        std::unique_ptr<Key> key = store.find(algorithm->keyId());
        if (!key)
            throw common::exc::KeyNotFoundError(__FILE__, std::to_string(__LINE__),
                                                QStringLiteral("No key for protected data (key %1)").arg(algorithm->keyId()));
        device.commitTransaction();
        return std::make_unique<SequentialCryptoDevice>(device, std::move(algorithm), std::move(key));
    } catch (...) {
        device.rollbackTransaction();
        throw;
    }
}

} // namespace crypto
