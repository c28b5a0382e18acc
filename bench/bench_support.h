#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vx::bench {

// Path of a test-data sub-folder, or nothing after skipping the benchmark with
// "test data not found: <path>" and how to point the build at the data.
inline std::optional<std::string> testDataSubDir(benchmark::State& state, const std::string& sub)
{
    const auto p = (std::filesystem::path(VX_TESTDATA_DIR) / sub).lexically_normal();
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) return p.string();
    state.SkipWithError(("test data not found: " + p.string() +
                         " (configure with -DVX_TESTDATA_DIR=<folder holding databases/>; the default is "
                         "../shared/testdata beside the source tree)")
                            .c_str());
    return std::nullopt;
}

} // namespace vx::bench
