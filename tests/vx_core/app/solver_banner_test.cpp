// The solver library's banner, printed in the engine's Message category by
// the start-up export.
#include "printed_text.h"

#include "api/vx_core.h"
#include "io/category.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

namespace {

QString textIn(const vx::test::PrintedText& printed, std::uint64_t categories)
{
    return QString::fromStdString(printed.In(categories));
}

TEST(SolverBanner, PrintedOnlyForANonZeroLowByte)
{
    for (const int verbose : {0, 0x100, 0x7FFFFF00}) {
        vx::test::PrintedText out;
        EXPECT_TRUE(VXS_InitializeSolver(verbose));
        EXPECT_TRUE(textIn(out, vx::io::AllCategories).isEmpty()) << verbose;
    }
    for (const int verbose : {1, 0x180, -1}) {
        vx::test::PrintedText out;
        EXPECT_TRUE(VXS_InitializeSolver(verbose));
        // "Mmm dd yyyy hh:mm:ss": the build date and time of the library.
        const QRegularExpression banner(
            QStringLiteral("^Solver version 2\\.1, built [A-Z][a-z]{2} [ \\d]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d\n$"));
        const QString text = textIn(out, vx::io::Message);
        EXPECT_TRUE(banner.match(text).hasMatch()) << text.toStdString();
    }
}

} // namespace
