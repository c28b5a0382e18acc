#pragma once

#include <QIODevice>

#include <cstdint>
#include <memory>

namespace crypto {

// The first eight bytes (big-endian qint64) of an enciphered stream.
inline constexpr std::uint64_t kEncipheredStreamMarker = 0xFFEEDDCCBBAADEADull;

// Looks at the next eight bytes of a device that is open for reading only.
// Plain data, a device open for writing, a closed device or fewer than eight
// bytes: null, and the device's position is unchanged. The enciphered-stream
// marker: the stream algorithm recorded after it is rebuilt through the
// object factory and a crypto::SequentialCryptoDevice over the rest of the
// device is returned (owned by the caller, who opens it for reading; the
// device must outlive it).
//
// Errors restore the position: an algorithm without a creator throws
// common::exc::KeyNotFoundError "Can not find requested algorithm!", a key
// the store does not hold (after the store's one lazy load) another
// KeyNotFoundError, and a damaged record common::exc::DecryptionError.
std::unique_ptr<QIODevice> openDecryptingDevice(QIODevice& device);

} // namespace crypto
