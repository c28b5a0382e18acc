#include "crypto/XorStreamAlgorithm.h"

#include "crypto/Key.h"
#include "crypto/SingleKey.h"
#include "crypto/crypto_errors.h"

#include <QMessageAuthenticationCode>
#include <QtEndian>

#include <algorithm>
#include <string>

namespace crypto {

namespace {

constexpr int kBlockBytes = 32; // one SHA-256 value

[[noreturn]] void throwUndecipherable()
{
    throw common::exc::DecryptionError(__FILE__, std::to_string(__LINE__),
                                       "Protected data cannot be deciphered: wrong key or damaged file");
}

QByteArray hmac(const QByteArray& key, const QByteArray& message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QByteArray bigEndian64(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// XORs the keystream of (material, nonce) onto `data` in place; applying it
// twice gives the data back.
void applyKeystream(QByteArray& data, const QByteArray& material, const QByteArray& nonce)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, hmac(material, "vx-db-enc"));
    char* bytes = data.data();
    const qsizetype size = data.size();
    for (qsizetype offset = 0, block = 0; offset < size; offset += kBlockBytes, ++block) {
        mac.reset();
        mac.addData(nonce);
        mac.addData(bigEndian64(quint64(block)));
        const QByteArray stream = mac.result();
        const qsizetype n = std::min<qsizetype>(kBlockBytes, size - offset);
        for (qsizetype i = 0; i < n; ++i) bytes[offset + i] = char(bytes[offset + i] ^ stream[i]);
    }
}

// Compares without stopping at the first difference, so the time taken tells
// nothing about how much of a forged tag was right.
bool equalInConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

XorStreamAlgorithm::XorStreamAlgorithm(quint64 keyId, QByteArray nonce, quint64 length)
    : serialize::Serializeable(common::factory::FactoryId(kFactoryId)),
      keyId_(keyId),
      nonce_(std::move(nonce)),
      length_(length)
{
}

XorStreamAlgorithm::XorStreamAlgorithm(QDataStream& in) : serialize::Serializeable(in)
{
    quint8 format = 0;
    in >> format >> keyId_;
    nonce_.resize(kNonceBytes);
    in.readRawData(nonce_.data(), kNonceBytes);
    in >> length_;
    tag_.resize(kTagBytes);
    in.readRawData(tag_.data(), kTagBytes);
    if (in.status() != QDataStream::Ok || format != kFormat || !in.atEnd()) throwUndecipherable();
}

XorStreamAlgorithm::XorStreamAlgorithm(const XorStreamAlgorithm& other)
    : Algorithm(other),
      serialize::Serializeable(other.factoryId()),
      keyId_(other.keyId_),
      nonce_(other.nonce_),
      length_(other.length_),
      tag_(other.tag_)
{
}

XorStreamAlgorithm XorStreamAlgorithm::encipher(const QByteArray& plain, const Key& key, QByteArray& ciphertext)
{
    XorStreamAlgorithm algorithm(key.id(), internal::randomBytes(kNonceBytes), quint64(plain.size()));
    ciphertext = plain;
    applyKeystream(ciphertext, key.material(), algorithm.nonce_);
    algorithm.tag_ = algorithm.tagOf(ciphertext, key);
    return algorithm;
}

QByteArray XorStreamAlgorithm::tagOf(const QByteArray& ciphertext, const Key& key) const
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, hmac(key.material(), "vx-db-mac"));
    mac.addData(QByteArray(1, char(kFormat)));
    mac.addData(bigEndian64(keyId_));
    mac.addData(nonce_);
    mac.addData(bigEndian64(length_));
    mac.addData(ciphertext);
    return mac.result();
}

QByteArray XorStreamAlgorithm::decipher(const QByteArray& ciphertext, const Key& key) const
{
    if (quint64(ciphertext.size()) != length_ || key.id() != keyId_) throwUndecipherable();
    if (!equalInConstantTime(tagOf(ciphertext, key), tag_)) throwUndecipherable();
    QByteArray plain = ciphertext;
    applyKeystream(plain, key.material(), nonce_);
    return plain;
}

void XorStreamAlgorithm::writeTo(QDataStream& out)
{
    serialize::Serializeable::writeTo(out);
    out << kFormat << keyId_;
    out.writeRawData(nonce_.constData(), kNonceBytes);
    out << length_;
    out.writeRawData(tag_.constData(), kTagBytes);
}

} // namespace crypto
