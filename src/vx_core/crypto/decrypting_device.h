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
// marker: a device that deciphers the rest, owned by the caller.
//
// No stream algorithm is available in this build yet, so the marker always
// throws common::exc::KeyNotFoundError "Can not find requested algorithm!",
// again with the position unchanged.
std::unique_ptr<QIODevice> openDecryptingDevice(QIODevice& device);

} // namespace crypto
