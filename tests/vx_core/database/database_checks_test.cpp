// What the reader tells about statements that read but cannot mean what
// they say, and reference chains too long to evaluate.
#include "reader_support.h"

#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vx::test::kSmallDatabase;

constexpr int kThermo = CVXDataMgr::Thermodynamic;

class DatabaseChecks : public vx::test::ReaderTest
{
protected:
    // A chain of `length` functions F1 = 1, Fi = F(i-1) + 1, so that F<length> is `length`.
    static QByteArray Chain(int length)
    {
        QByteArray text = "FUNCTION F1 298.15 1; 6000 N !\n";
        for (int i = 2; i <= length; ++i)
            text += "FUNCTION F" + QByteArray::number(i) + " 298.15 F" + QByteArray::number(i - 1) + "#+1; 6000 N !\n";
        return text;
    }
};

// The small database ends on line 9; the added statements start on line 10.
TEST_F(DatabaseChecks, DoubtfulStatementsAreWarnedOfWithFileAndLine)
{
    const QString path = Path("doubtful.tdb");
    const std::string where = "(file '" + path.toStdString() + "', line ";
    const struct
    {
        const char* statement;
        std::string warning;
    } cases[] = {
        {"PARA G(FCC_A1,NI:VA;0) 298.15 +GHSERNI; 6000 N !",
         "function 'GHSERNI' used in '" + path.toStdString() + "', line 10 is not defined; taken as 0"},
        {"PARA G(FCC_A1,NI:VA:VA;0) 298.15 -1000; 6000 N !",
         "parameter G(FCC_A1,NI:VA:VA;0) " + where + "10) has 3 sublattices, its phase 2; parameter ignored"},
        {"PARA G(FCC_A1,CR:VA;0) 298.15 -1000; 6000 N !",
         "parameter G(FCC_A1,CR:VA;0) " + where + "10) names the unknown constituent 'CR'; it contributes nothing"},
    };
    for (const auto& c : cases) {
        printed_.Clear();
        vx::test::writeFile(path, QByteArray(kSmallDatabase) + c.statement + "\n");
        EXPECT_TRUE(manager_.OpenDatabaseFile(path, kThermo)) << printed_.All();
        EXPECT_NE(printed_.In(vx::io::CalcWarning).find("*** warning *** " + c.warning), std::string::npos)
            << c.statement << "\n" << printed_.All();
    }
    // The parameter of the wrong shape is not kept.
    EXPECT_EQ(manager_.GetParameterManager(kThermo, "FCC_A1")->GetSize(), 2);
}

TEST_F(DatabaseChecks, ChainWithinTheDepthEvaluatesToItsLength)
{
    const int length = TThermFkt::kMaxReferenceDepth + 1;
    ASSERT_TRUE(OpenText(Chain(length))) << printed_.All();
    TThermFktMgr& functions = manager_.GetFunctionManager(kThermo);
    functions.Link(functions);
    functions.UpdateValues(1000.0, 1.0e5, 0);
    const TThermFkt* last = functions.FindFunction(("F" + std::to_string(length)).c_str());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Value(), length);
}

// Deeper chains and long cycles are refused without exhausting the stack.
TEST_F(DatabaseChecks, DeepChainsAndLongCyclesFailCleanly)
{
    EXPECT_FALSE(OpenText(Chain(TThermFkt::kMaxReferenceDepth + 2)));
    EXPECT_NE(printed_.In(vx::io::CalcError).find("nested deeper than 256"), std::string::npos) << printed_.All();

    printed_.Clear();
    EXPECT_FALSE(OpenText(Chain(100000)));
    EXPECT_NE(printed_.In(vx::io::CalcError).find("nested deeper than 256"), std::string::npos);
    EXPECT_EQ(manager_.GetFunctionManager(kThermo).GetSize(), 0);

    printed_.Clear();
    QByteArray cycle = Chain(100000);
    cycle.replace("FUNCTION F1 298.15 1;", "FUNCTION F1 298.15 F100000#;");
    EXPECT_FALSE(OpenText(cycle));
    EXPECT_NE(printed_.In(vx::io::CalcError).find("cyclic function references"), std::string::npos);
}

} // namespace
