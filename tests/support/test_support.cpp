#include "test_support.h"

#include <QFile>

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

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size()) << path.toStdString();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace vx::test
