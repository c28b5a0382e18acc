#pragma once

#include "crypto/KeyStore.h"
#include "crypto/SequentialCryptoDevice.h"
#include "crypto/decrypting_device.h"

#include "FactoryId.h"
#include "version.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

#include <memory>

namespace vx::test {

// Empties the process-wide key store (and its memory of having loaded) for
// the lifetime of a test, so tests never see each other's keys.
class FreshKeyStore
{
public:
    FreshKeyStore() { crypto::KeyStore::instance(true); }
    ~FreshKeyStore() { crypto::KeyStore::instance(true); }
    FreshKeyStore(const FreshKeyStore&) = delete;
    FreshKeyStore& operator=(const FreshKeyStore&) = delete;

    crypto::KeyStore& operator*() const { return crypto::KeyStore::instance(); }
    crypto::KeyStore* operator->() const { return &crypto::KeyStore::instance(); }
};

// The plain bytes of an enciphered file, read the way the database opener
// reads them. Errors pass through.
inline QByteArray decipherAll(QByteArray file)
{
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<QIODevice> plain = crypto::openDecryptingDevice(buffer);
    if (!plain) return "<not enciphered>";
    plain->open(QIODevice::ReadOnly);
    return plain->readAll();
}

// An object record as the object writer lays it out, with a payload of our
// choosing: factory id, version, payload as a QByteArray.
inline QByteArray objectRecord(quint64 classId, const QByteArray& payload)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << common::factory::FactoryId(classId) << common::version() << payload;
    return bytes;
}

// A key record whose material and tail are free, to build damaged key files.
inline QByteArray keyRecord(quint64 classId, quint64 keyId, const QByteArray& material,
                            const QByteArray& tail = {})
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out << common::factory::FactoryId(classId) << qint64(7) << common::version() << keyId << material;
    }
    return objectRecord(classId, payload + tail);
}

} // namespace vx::test
