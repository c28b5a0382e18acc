// Repeated calculation warnings as vx_run shows them: a T0 search that
// evaluates a function above its temperature range many times prints one
// line for that function with its count.
#include "vx_run_process.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// A-B with an ideal liquid and FCC; the FCC function of B is defined up to
// 700 K only (0 above, with a warning).
const QByteArray kDatabase = "ELEMENT /-   ELECTRON_GAS  0 0 0 !\n"
                             "ELEMENT VA   VACUUM        0 0 0 !\n"
                             "ELEMENT A    FCC_A1       10 0 0 !\n"
                             "ELEMENT B    FCC_A1       20 0 0 !\n"
                             "FUNCTION GALIQ 298.15 10000-10*T; 6000 N !\n"
                             "FUNCTION GBFCC 298.15 -2000-T; 700 N !\n"
                             "PHASE LIQUID % 1 1 !\n"
                             "CONSTITUENT LIQUID :A,B: !\n"
                             "PHASE FCC_A1 % 2 1 1 !\n"
                             "CONSTITUENT FCC_A1 :A,B:VA: !\n"
                             "PARAMETER G(LIQUID,A;0) 298.15 GALIQ; 6000 N !\n"
                             "PARAMETER G(LIQUID,B;0) 298.15 12000-12*T; 6000 N !\n"
                             "PARAMETER G(FCC_A1,A:VA;0) 298.15 0; 6000 N !\n"
                             "PARAMETER G(FCC_A1,B:VA;0) 298.15 GBFCC+2000+T; 6000 N !\n";

TEST(FoldedWarningsThroughVxRun, SearchPrintsOneLinePerFunctionWithItsCount)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile database(folder.filePath("ab.tdb"));
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.write(kDatabase);
    database.close();
    QFile script(folder.filePath("t0.vxs"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("open-thermodynamic-database \"ab.tdb\"\n"
                 "select-elements \"a b\"\n"
                 "select-phases \"liquid fcc_a1\"\n"
                 "read-thermodynamic-database\n"
                 "set-reference-element a\n"
                 "enter-composition mole-percent \"b=10\"\n"
                 "set-temperature-kelvin 600\n"
                 "search-phase-boundary LIQUID t0-temperature FCC_A1 no 0\n"
                 "show-expression T\n");
    script.close();

    const vx::test::VxRunResult run =
            vx::test::runVxRun(folder.path(), QStringLiteral("t0.vxs"), QStringLiteral("C.UTF-8"));
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QRegularExpression folded(
            QStringLiteral("\\*\\*\\* warning \\*\\*\\* function GBFCC evaluated at T = [0-9.]+ K, above its range "
                           "\\(298.15 K to 700 K\\): value 0 \\(([0-9]+) times in this calculation\\)\\n"));
    const QRegularExpressionMatch m = folded.match(run.out);
    ASSERT_TRUE(m.hasMatch()) << run.out.toStdString();
    EXPECT_GT(m.captured(1).toInt(), 1);
    // Reading the database evaluates at 1273.15 K once, before the search.
    const QString search = run.out.mid(run.out.indexOf(QStringLiteral("T0(FCC_A1/LIQUID)")));
    EXPECT_EQ(search.count(QStringLiteral("function GBFCC evaluated")), 1) << run.out.toStdString();

    // Both phases at the alloy composition share the ideal mixing term, so
    // with GBFCC = 0 above 700 K, Gm(LIQUID) - Gm(FCC_A1) = 10000 - 10.3 T.
    const QRegularExpressionMatch t = QRegularExpression(QStringLiteral(" T=([-+0-9.eE]+)\\n")).match(run.out);
    ASSERT_TRUE(t.hasMatch()) << run.out.toStdString();
    EXPECT_NEAR(t.captured(1).toDouble(), 10000.0 / 10.3, 1e-4);
}

} // namespace
