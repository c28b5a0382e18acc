#include "test_support.h"

#include <filesystem>

namespace vx::test {

static std::string subPath(const std::string& sub)
{
    return (std::filesystem::path(VX_TESTDATA_DIR) / sub).lexically_normal().string();
}

std::optional<std::string> testDataSubDir(const std::string& sub)
{
    const std::string p = subPath(sub);
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) return p;
    return std::nullopt;
}

std::string missingTestDataMessage(const std::string& sub)
{
    return "test data not found: " + subPath(sub);
}

} // namespace vx::test
