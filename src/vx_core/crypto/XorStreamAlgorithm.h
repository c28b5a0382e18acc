#pragma once

#include "crypto/Algorithm.h"

#include "FactoryId.h"
#include "Serializeable.h"

#include <QByteArray>
#include <QDataStream>

namespace crypto {

// The keyed stream of enciphered databases and workspace files. Keystream
// blocks are HMAC-SHA-256 values under a key derived from the key material,
// XORed onto the data; a second derived key authenticates the record and the
// ciphertext, and nothing is deciphered before that tag has been checked.
//
// Stream form after the serialisation header: format (quint8, 1), key id
// (quint64), nonce (16 raw bytes), ciphertext length (quint64), tag (32 raw
// bytes).
class XorStreamAlgorithm : public Algorithm, public serialize::Serializeable
{
public:
    static constexpr quint64 kFactoryId = 0x2FFF4F03;
    static constexpr quint8 kFormat = 1;
    static constexpr int kNonceBytes = 16;
    static constexpr int kTagBytes = 32;

    // Enciphers `plain` under `key` with a fresh random nonce; the record then
    // describes the returned ciphertext.
    static XorStreamAlgorithm encipher(const QByteArray& plain, const Key& key, QByteArray& ciphertext);

    // Reads the stream form; an unknown format or a short record throw
    // common::exc::DecryptionError.
    explicit XorStreamAlgorithm(QDataStream& in);
    XorStreamAlgorithm(const XorStreamAlgorithm& other);
    XorStreamAlgorithm& operator=(const XorStreamAlgorithm&) = delete;

    XorStreamAlgorithm* clone() const override { return new XorStreamAlgorithm(*this); }
    quint64 keyId() const override { return keyId_; }
    quint64 cipherLength() const override { return length_; }
    QByteArray decipher(const QByteArray& ciphertext, const Key& key) const override;

    void writeTo(QDataStream& out) override;

private:
    XorStreamAlgorithm(quint64 keyId, QByteArray nonce, quint64 length);

    QByteArray tagOf(const QByteArray& ciphertext, const Key& key) const;

    quint64 keyId_ = 0;
    QByteArray nonce_;
    quint64 length_ = 0;
    QByteArray tag_;
};

} // namespace crypto
