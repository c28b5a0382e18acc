#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

namespace vx::test {

// Path of a sub-folder of the public test data ("databases", ...), or nothing
// when it is not there.
std::optional<std::string> testDataSubDir(const std::string& sub);

// The text every test or benchmark gives when it skips for missing data.
std::string missingTestDataMessage(const std::string& sub);

// Whole-file helpers of the tests: writing fails the test when the file
// cannot be created; reading gives "<missing>" for a file that is not there.
void writeFile(const QString& path, const QByteArray& content);
QByteArray readFile(const QString& path);

} // namespace vx::test

// Binds `var` to the test-data sub-folder `sub`, or skips the current test
// with "test data not found: <path>".
#define VX_REQUIRE_TESTDATA(var, sub)                                                  \
    const auto var##_opt_ = ::vx::test::testDataSubDir(sub);                           \
    if (!var##_opt_) GTEST_SKIP() << ::vx::test::missingTestDataMessage(sub);          \
    const std::string var = *var##_opt_
