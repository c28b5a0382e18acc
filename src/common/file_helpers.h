#pragma once

#include "common/exceptions.h"

#include <QString>

#include <array>

class QIODevice;

namespace common {

// "%1/%2" of the two parts; the other part alone when one is empty.
QString joinPath(const QString& first, const QString& second);

// Whether the file system under `directory` tells "a" from "A", found by
// creating ".vx_cins" there and looking for ".Vx_cins". Probes on every call.
// Throws exc::CaseProbeException when the probe files cannot be created or
// removed.
bool isCaseSensitiveDirectory(const QString& directory);

// The marker that findStreamMarker looks for: 15 bytes, each of 0..15, and
// no proper prefix of it is also a suffix, so a byte-wise search that starts
// over at a mismatch cannot miss it.
inline constexpr std::array<char, 15> kStreamMarker{0x0F, 0x00, 0x0E, 0x01, 0x0D,
                                                     0x02, 0x0C, 0x03, 0x0B, 0x04,
                                                     0x0A, 0x05, 0x09, 0x06, 0x08};

// Searches the open device for kStreamMarker within 5000 bytes of its
// position. When found the device stands just behind the marker; otherwise
// it is put back where it was and the answer is false.
bool findStreamMarker(QIODevice& device);

// A display form of a path for `maxLength` characters: shorter texts stay;
// otherwise the last "/" part, or "... " and the last 16 characters when
// there is no "/".
QString abbreviatePath(QString text, int maxLength);

} // namespace common

namespace common::exc {
VX_DECLARE_EXCEPTION(CaseProbeException);
} // namespace common::exc
