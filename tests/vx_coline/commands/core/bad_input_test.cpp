// Lines a script cannot use end the run with a clear message and a failure
// status, and change nothing; a name the selection cannot use is reported
// as a calculation error and the script goes on.
#include "command_line_fixture.h"

#include "api/vx_core.h"
#include "legacy/CVXCommandLine.h"

#include <QFileInfo>

#include <string>

namespace {

class BadInput : public vx::test::ScriptTest
{
protected:
    // Pb-20 at.% Sn at 500 K, read from the shipped database.
    static QStringList PbSn()
    {
        return {QStringLiteral("open-thermodynamic-database \"%1\"").arg(QString::fromUtf8(vx::test::kShippedPbSn)),
                "select-elements \"pb sn\"", "select-phases \"liquid fcc_a1 bct_a5\"", "read-thermodynamic-database",
                "set-reference-element pb", "enter-composition mole-percent \"sn=20\"", "set-temperature-kelvin 500"};
    }

    static double Tin()
    {
        double tin = -1.0;
        VXC_GetTotalAmountOfElement(VXC_GetElementIndex("SN"), &tin, 0);
        return tin;
    }
};

TEST_F(BadInput, EachBadLineEndsTheRunWithItsReasonAndChangesNothing)
{
    const struct
    {
        const char* line;
        int status;
        const char* message;
    } cases[] = {
        {"enter-composition mole-percent", CVXCommandLine::kInvalidSyntax,
         ".vxs:1: missing value for composition"},
        {"search-phase-boundary FCC_A1", CVXCommandLine::kInvalidSyntax,
         ".vxs:1: missing value for search-phase-boundary (one of: temperature, element-content, "
         "t0-temperature)"},
        {"search-phase-boundary FCC_A1 element-content sn", CVXCommandLine::kInvalidSyntax,
         ".vxs:1: missing value for temperature"},
        {"set-temperature-kelvin 1e400", CVXCommandLine::kCommandFailed,
         "Can not execute set-temperature-kelvin, temperature inf K is not a finite number!"},
        {"set-temperature-celsius -300", CVXCommandLine::kCommandFailed, "is not above 0 K!"},
        {"set-pressure 1/0", CVXCommandLine::kCommandFailed, "pressure inf Pa is not a finite number!"},
        {"set-pressure -1", CVXCommandLine::kCommandFailed, "pressure -1 Pa is not above 0 Pa!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(RunScript(PbSn()), 0) << printed_.All();
        const double pressure = VXC_GetPressure();
        const double tin = Tin();
        printed_.Clear();
        EXPECT_EQ(RunScript({c.line, "set-temperature-kelvin 600"}), c.status);
        EXPECT_NE(printed_.In(vx::io::Error).find(c.message), std::string::npos) << printed_.All();
        EXPECT_EQ(VXC_GetTemperature(), 500.0) << "the line after the failure ran, or the bad one changed T";
        EXPECT_EQ(VXC_GetPressure(), pressure);
        EXPECT_EQ(Tin(), tin);
    }
}

TEST_F(BadInput, ExportWithTooFewNamesFailsAndWritesNothing)
{
    const QString path = dir_.filePath("few.txt");
    QStringList lines = PbSn();
    lines << QStringLiteral("export-open-file \"%1\"").arg(path) << "export-file-variables \"%g %g\" T"
          << "export-close-file";
    EXPECT_EQ(RunScript(lines), CVXCommandLine::kCommandFailed);
    EXPECT_NE(printed_.All().find("Number of arguments and variables do not match."), std::string::npos);
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST_F(BadInput, UnusableSelectionNamesAreCalculationErrorsAndTheScriptGoesOn)
{
    EXPECT_EQ(RunScript({QStringLiteral("open-thermodynamic-database \"%1\"").arg(QString::fromUtf8(vx::test::kShippedPbSn)),
                         "select-elements \"pb xx sn\"", "select-phases \"liquid nosuch\""}),
              0);
    EXPECT_EQ(printed_.In(vx::io::CalcError), "element xx not found\nphase nosuch not found\n");
    EXPECT_EQ(VXC_GetNumDBElements(1), 2);
    EXPECT_EQ(VXC_GetNumDBPhases(1), 1);
}

} // namespace
