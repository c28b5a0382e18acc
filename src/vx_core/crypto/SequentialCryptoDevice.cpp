#include "crypto/SequentialCryptoDevice.h"

#include "crypto/crypto_errors.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <string>

namespace crypto {

namespace {

[[noreturn]] void throwUndecipherable()
{
    throw common::exc::DecryptionError(__FILE__, std::to_string(__LINE__),
                                       "Protected data cannot be deciphered: wrong key or damaged file");
}

// The deciphered data are one QByteArray in stream form: a 32-bit count
// (0xFFFFFFFF for a null array), then the bytes.
QByteArray unwrap(const QByteArray& envelope)
{
    if (envelope.size() < 4) throwUndecipherable();
    const quint32 count = qFromBigEndian<quint32>(envelope.constData());
    const qsizetype rest = envelope.size() - 4;
    if (count == 0xFFFFFFFFu && rest == 0) return {};
    if (qsizetype(count) != rest) throwUndecipherable();
    return envelope.mid(4);
}

} // namespace

SequentialCryptoDevice::SequentialCryptoDevice(QIODevice& source, std::unique_ptr<Algorithm> algorithm,
                                               std::unique_ptr<Key> key)
    : source_(source), algorithm_(std::move(algorithm)), key_(std::move(key))
{
}

SequentialCryptoDevice::~SequentialCryptoDevice() = default;

bool SequentialCryptoDevice::open(OpenMode mode)
{
    if ((mode & ReadWrite) != ReadOnly || isOpen()) return false;
    const quint64 length = algorithm_->cipherLength();
    if (length > kMaxCipherBytes) throwUndecipherable();
    const QByteArray ciphertext = source_.read(qint64(length));
    // A length that does not fit the file: cut, or followed by stray bytes.
    if (quint64(ciphertext.size()) != length) throwUndecipherable();
    if (!source_.isSequential() && !source_.atEnd()) throwUndecipherable();
    plain_ = unwrap(algorithm_->decipher(ciphertext, *key_));
    offset_ = 0;
    return QIODevice::open(mode);
}

void SequentialCryptoDevice::close()
{
    QIODevice::close();
    plain_.clear();
    offset_ = 0;
}

qint64 SequentialCryptoDevice::bytesAvailable() const
{
    return plain_.size() - offset_ + QIODevice::bytesAvailable();
}

qint64 SequentialCryptoDevice::readData(char* data, qint64 maxSize)
{
    const qint64 n = std::min<qint64>(maxSize, plain_.size() - offset_);
    if (n > 0) std::memcpy(data, plain_.constData() + offset_, size_t(n));
    offset_ += n;
    return n;
}

qint64 SequentialCryptoDevice::writeData(const char*, qint64) { return -1; }

} // namespace crypto
