#pragma once

#include "crypto/Key.h"

#include <QString>

#include <memory>
#include <vector>

namespace crypto {

// A key file (".vxk") is a sequence of object records, each one a SingleKey
// of 1024, 2048 or 4096 bits.

// The largest record a key file may hold.
inline constexpr quint32 kMaxKeyRecordBytes = 64 * 1024;

// The keys of a key file, all or none: a foreign class id, a wrong key
// length, a cut or oversized record and trailing bytes throw
// common::exc::UnserialisationError with the reason.
std::vector<std::unique_ptr<Key>> readKeyFile(const QString& path);

// Writes the keys as a key file; false when the file cannot be written or a
// key has no stream form.
bool writeKeyFile(const QString& path, const std::vector<const Key*>& keys);

} // namespace crypto
