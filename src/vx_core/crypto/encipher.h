#pragma once

#include "crypto/Key.h"

#include <QByteArray>

namespace crypto {

// The enciphered form of `plain` under `key`, as openDecryptingDevice reads
// it: the stream marker, the algorithm record, then the ciphertext of the
// plain bytes wrapped as one QByteArray. Each call draws a new nonce. For the
// engine's own tools and tests; users never get their files enciphered.
QByteArray encipher(const QByteArray& plain, const Key& key);

} // namespace crypto
