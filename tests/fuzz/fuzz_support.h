#pragma once

// Shared by the fuzz harnesses and their replay programs: the engine is set
// up once per process, in a private home, before the first input.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx::fuzz {

// Builds the application object once, after pointing HOME and the XDG
// folders at a fresh private folder; later calls return at once.
void initEngine();

// A private scratch folder inside that home, created at first use.
QString scratchDir();

// Writes the bytes to the file, replacing it; false when that fails.
bool writeBytes(const QString& path, const QByteArray& bytes);

// Removes the private home (the replay programs call it before they end).
void removeHome();

} // namespace vx::fuzz

// Each harness defines these three.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Inputs the harness makes itself (records written by the engine), run by the
// replay program and written as seeds by its --write-seeds option.
std::vector<QByteArray> vxFuzzGeneratedInputs();
