#pragma once

#include "Cloneable.h"

#include <QByteArray>
#include <QtGlobal>

namespace crypto {

class Key;

// The recorded parameters of one enciphered stream and the way to decipher it.
class Algorithm : public common::Cloneable
{
public:
    ~Algorithm() override = default;
    Algorithm* clone() const override = 0;

    // The id of the key the stream was enciphered with.
    virtual quint64 keyId() const = 0;
    // The number of enciphered bytes that follow the record.
    virtual quint64 cipherLength() const = 0;
    // The plain bytes of `ciphertext`; throws common::exc::DecryptionError
    // when the data or the key do not pass the integrity check.
    virtual QByteArray decipher(const QByteArray& ciphertext, const Key& key) const = 0;

protected:
    Algorithm() = default;
    Algorithm(const Algorithm&) = default;
    Algorithm& operator=(const Algorithm&) = default;
};

} // namespace crypto
