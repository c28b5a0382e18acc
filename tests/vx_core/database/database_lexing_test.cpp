// The statement layer of the database reader: comments, blanks, abbreviated
// keywords, numbers and the fixed reports of malformed statements.

#include "reader_support.h"

#include "database/CVXDataMgr.h"
#include "database/KeywordMatcher.h"
#include "database/database_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vx::database::KeywordMatcher;
using vx::test::kSmallDatabase;

TEST(DatabaseText, StatementsLinesAndComments)
{
    const auto list = vx::database::splitStatements("\n$ head ! not a statement\r\nELEM AL\tFCC_A1 $ x ! y\r\n 1 2 3 !"
                                                    " $ after\nPHASE B % 1 1 ! tail");
    ASSERT_EQ(list.statements.size(), 2u);
    EXPECT_EQ(list.statements[0].text, "ELEM AL FCC_A1 1 2 3");
    EXPECT_EQ(list.statements[0].line, 3);
    EXPECT_EQ(list.statements[1].text, "PHASE B % 1 1");
    EXPECT_EQ(list.statements[1].line, 5);
    EXPECT_EQ(list.unterminated.text, "tail");
    EXPECT_EQ(list.unterminated.line, 5);
}

TEST(DatabaseText, NumbersInTheFilesForm)
{
    struct Case
    {
        const char* token;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"3217.", true, 3217.0},   {"2.6982E+01", true, 26.982}, {"-1.5D-3", true, -1.5e-3}, {".28", true, 0.28},
        {"1e2", true, 100.0},      {"2.5x", false, 0},           {"inf", false, 0},          {"nan", false, 0},
        {"0x10", false, 0},        {"", false, 0},               {"1E999", false, 0},
    };
    for (const Case& c : cases) {
        double v = -1.0;
        EXPECT_EQ(vx::database::parseNumber(c.token, v), c.ok) << c.token;
        if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.token;
    }
}

TEST(DatabaseText, InvalidUtf8IsReadAsLatin1)
{
    EXPECT_EQ(vx::database::decodeDatabaseText("caf\xc3\xa9"), "caf\xc3\xa9");
    EXPECT_EQ(vx::database::decodeDatabaseText("caf\xe9"), "caf\xc3\xa9");
    EXPECT_EQ(vx::database::decodeDatabaseText("\xef\xbb\xbf" "A"), "A");
}

TEST(KeywordMatcher, AbbreviationsPartByPart)
{
    struct Case
    {
        const char* word;
        const char* keyword;
        bool matches;
    };
    const Case cases[] = {
        {"PARA", "PARAMETER", true},
        {"TYPE-DEF", "TYPE_DEFINITION", true},
        {"type_def", "TYPE_DEFINITION", true},
        {"TEMP_LIM", "TEMPERATURE_LIMITS", true},
        {"DEF_SYS_EL", "DEFINE_SYSTEM_ELEMENT", true},
        {"A_P_D", "AMEND_PHASE_DESCRIPTION", true},
        {"TYPE_DEF_X", "TYPE_DEFINITION", false}, // more parts than the keyword
        {"TYPEDEF", "TYPE_DEFINITION", false},    // parts are matched in place
        {"PARAM_", "PARAMETER", false},
        {"", "PARAMETER", false},
    };
    for (const Case& c : cases) EXPECT_EQ(KeywordMatcher::abbreviates(c.word, c.keyword), c.matches) << c.word;
}

TEST(KeywordMatcher, ExactWinsAndSeveralAreAmbiguous)
{
    const KeywordMatcher matcher({{"CASE", 1}, {"CASES_ALL", 2}, {"DEFAULT_COMMAND", 3}, {"DEFINE_SYSTEM_DEFAULT", 4},
                                  {"ZERO_VOLUME", 5}, {"ZEROVOLUME", 5}});
    EXPECT_EQ(matcher.match("case").id, 1);
    EXPECT_EQ(matcher.match("DE").outcome, KeywordMatcher::Outcome::Ambiguous);
    EXPECT_EQ(matcher.match("DEFA").id, 3);
    EXPECT_EQ(matcher.match("ZERO").id, 5); // an alias is no second keyword
    EXPECT_EQ(matcher.match("XYZ").outcome, KeywordMatcher::Outcome::Unknown);
}

class DatabaseStatements : public vx::test::ReaderTest
{
};

// Abbreviated keywords in any case, "$" comments inside a statement and
// behind its "!", CRLF line ends, tabs, omitted limits and text after N.
TEST_F(DatabaseStatements, VariantsOfRealFilesRead)
{
    const QByteArray text = "ELEMENT VA VACUUM 0 0 0 !\r\n"
                            "ELEM AL\tFCC_A1 2.6982E+01 4577.3 28.322 !\r\n"
                            "Elem NI FCC_A1 58.69 4787 29.796 ! $ a comment after the end\r\n"
                            "TEMP-LIM 300 5000 !\r\n"
                            "TYPE-DEF % SEQ * !\r\n"
                            "FUNCT GHSERAL ,, -7976.15+137.093038*T; ,, N REF:0 !\r\n"
                            "PHASE FCC_A1 % $ the count follows ! not the end\r\n 2 1 1 !\r\n"
                            "CONST FCC_A1 :AL,NI%:VA: !\r\n"
                            "PARA G(FCC_A1,AL:VA;0) 298.15 +GHSERAL; 6000 N 91DIN !\r\n"
                            "DEFAULT_COMMAND DEF_SYS_EL VA !\r\n";
    ASSERT_TRUE(OpenText(text)) << printed_.All();
    EXPECT_EQ(manager_.GetNumElements(), 3);
    ASSERT_EQ(manager_.GetNumPhases(), 1);
    EXPECT_EQ(manager_.GetPhase(0)->NumSublattices, 2);
    EXPECT_STREQ(manager_.GetPhase(0)->Description, "AL,NI%:VA");
    EXPECT_EQ(manager_.GetConstituentTexts().value(manager_.GetPhase(0)->TextIndex), ":AL,NI%:VA:");
    const TThermFkt* ghser = manager_.GetFunctionManager(CVXDataMgr::Thermodynamic).FindFunction("GHSERAL");
    ASSERT_TRUE(ghser);
    EXPECT_DOUBLE_EQ(ghser->LowerLimit(), 300.0); // ",," takes TEMP-LIM's limits
    EXPECT_DOUBLE_EQ(ghser->UpperLimit(), 5000.0);
    ASSERT_TRUE(manager_.GetParameterManager(CVXDataMgr::Thermodynamic, "FCC_A1"));
    EXPECT_EQ(manager_.GetParameterManager(CVXDataMgr::Thermodynamic, "FCC_A1")->GetSize(), 1);
    // The default command is read but selects nothing: an open selects no element.
    EXPECT_EQ(manager_.GetNumElements(true), 0);
    EXPECT_EQ(manager_.GetNumPhases(true), 0);
}

struct FaultCase
{
    const char* name;
    const char* statement; // appended to the small database, on line 10
    const char* fault;
};

class MalformedStatement : public vx::test::ReaderTest, public ::testing::WithParamInterface<FaultCase>
{
};

// Each fault is reported with the file as typed, the statement's line and
// its text; the open fails and keeps nothing.
TEST_P(MalformedStatement, IsReportedAndKeepsNothing)
{
    const FaultCase& c = GetParam();
    const QString path = Path("bad.tdb");
    vx::test::writeFile(path, QByteArray(kSmallDatabase) + c.statement + "\n");
    EXPECT_FALSE(manager_.OpenDatabaseFile(path, CVXDataMgr::Thermodynamic));

    const std::string errors = printed_.In(vx::io::CalcError);
    const std::string where = " in '" + path.toStdString() + "', line 10:\n";
    EXPECT_NE(errors.find(std::string("\n*** error *** ") + c.fault), std::string::npos) << errors;
    EXPECT_NE(errors.find(where), std::string::npos) << errors;
    EXPECT_NE(errors.find(" ### error ###"), std::string::npos);
    EXPECT_NE(errors.find("line: 10"), std::string::npos);

    EXPECT_EQ(manager_.GetNumElements(), 0);
    EXPECT_EQ(manager_.GetNumPhases(), 0);
    EXPECT_EQ(manager_.GetFunctionManager(CVXDataMgr::Thermodynamic).GetSize(), 0);
    EXPECT_FALSE(manager_.IsStatusFlagSet(CVXDataMgr::ThermodynamicOpen));
    EXPECT_TRUE(manager_.GetFileName(CVXDataMgr::Thermodynamic).isEmpty());
}

const FaultCase kFaults[] = {
    {"Ambiguous", "DE X !", "ambiguous keyword 'DE'"},
    {"MissingParenthesis", "PARA G(FCC_A1,NI:VA;0 298.15 0; 6000 N !", ""},
    {"BadNumber", "ELEMENT CR BCC_A2 51.99x 4050 23.56 !", "bad number '51.99x'"},
    {"NineSublattices", "PHASE P9 % 9 1 1 1 1 1 1 1 1 1 !", "phase 'P9' has 9 sublattices, at most 8"},
    {"LongName", "PHASE ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD % 1 1 !",
     "phase name 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD' is longer than 31 characters"},
    {"SublatticeCount", "CONSTITUENT FCC_A1 :AL: !", ""},
    {"Case", "CASE X !", "CASE statements are not supported"},
    // Numbers and orders outside what the model can compute with.
    {"HugeOrder", "PARA G(FCC_A1,AL,NI:VA;2147483647) 298.15 1; 6000 N !", "order 2147483647 outside 0 to 99"},
    {"NegativeOrder", "PARA G(FCC_A1,AL,NI:VA;-1) 298.15 1; 6000 N !", "order -1 outside 0 to 99"},
    {"TernaryOrder", "PARA G(FCC_A1,AL,NI,VA:VA;3) 298.15 1; 6000 N !", "order 3 outside 0 to 2"},
    {"Infinity", "FUNCTION GBAD 298.15 INF*T; 6000 N !", "bad number 'INF'"},
    {"NotANumber", "PARA G(FCC_A1,NI:VA;0) 298.15 NAN; 6000 N !", "bad number 'NAN'"},
    {"Overflow", "FUNCTION GBAD 298.15 1E400; 6000 N !", "bad number '1E400'"},
    {"FoldedOverflow", "FUNCTION GBAD 298.15 10**400*T; 6000 N !", "number out of range"},
    {"HugeExponent", "FUNCTION GBAD 298.15 T**400; 6000 N !", "exponent 400 out of range"},
    {"ZeroSites", "PHASE BCC_A2 % 2 1 0 !", "site number 0 of sublattice 2 of phase 'BCC_A2'"},
};

INSTANTIATE_TEST_SUITE_P(Faults, MalformedStatement, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseStatements, SublatticeCountMismatchNamesBothCounts)
{
    EXPECT_FALSE(OpenText(QByteArray(kSmallDatabase) + "PHASE BCC_A2 % 2 1 3 !\nCONSTITUENT BCC_A2 :AL: !\n"));
    EXPECT_NE(printed_.In(vx::io::CalcError).find("phase 'BCC_A2' has 2 sublattices, its constituents 1"),
              std::string::npos)
        << printed_.All();
}

TEST_F(DatabaseStatements, UnknownKeywordKeepsItsFixedText)
{
    const QString path = Path("unknown.tdb");
    vx::test::writeFile(path, QByteArray(kSmallDatabase) + "FOO bar !\n");
    EXPECT_FALSE(manager_.OpenDatabaseFile(path, CVXDataMgr::Thermodynamic));
    const std::string errors = printed_.In(vx::io::CalcError);
    EXPECT_NE(errors.find("\n*** error *** unknown keyword on position:\nFOO bar"), std::string::npos) << errors;
    EXPECT_NE(errors.find("file '" + path.toStdString() + "', line 10"), std::string::npos) << errors;
    EXPECT_NE(errors.find(" ### error ###"), std::string::npos);
    EXPECT_EQ(manager_.GetNumPhases(), 0);
}

TEST_F(DatabaseStatements, LongStatementsAreCutInReports)
{
    const QByteArray comment(300, 'c');
    EXPECT_FALSE(OpenText(QByteArray(kSmallDatabase) + "ELEMENT CR BCC_A2 bad 1 1 " + comment + " !\n"));
    const std::string errors = printed_.In(vx::io::CalcError);
    EXPECT_NE(errors.find(std::string(128 - 26, 'c')), std::string::npos);
    EXPECT_EQ(errors.find(std::string(128 - 25, 'c')), std::string::npos);
}

} // namespace
