#pragma once

#include "crypto/Algorithm.h"
#include "crypto/Key.h"

#include <QByteArray>
#include <QIODevice>

#include <memory>

namespace crypto {

// A read-only device that deciphers the enciphered rest of another device.
// Opening reads and checks the whole ciphertext before any byte is served.
// The source must outlive this device.
class SequentialCryptoDevice : public QIODevice
{
public:
    // Ciphertexts above this size are refused as damaged.
    static constexpr quint64 kMaxCipherBytes = quint64(1) << 30;

    SequentialCryptoDevice(QIODevice& source, std::unique_ptr<Algorithm> algorithm, std::unique_ptr<Key> key);
    ~SequentialCryptoDevice() override;

    // Only ReadOnly: another mode gives false. Throws
    // common::exc::DecryptionError when the ciphertext is cut, too long, or
    // fails its check, and then stays closed.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QIODevice& source_;
    std::unique_ptr<Algorithm> algorithm_;
    std::unique_ptr<Key> key_;
    QByteArray plain_;
    qint64 offset_ = 0;
};

} // namespace crypto
