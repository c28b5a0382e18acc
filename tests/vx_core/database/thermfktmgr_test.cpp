#include "thermfkt_support.h"

#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"
#include "io/category.h"

#include "ChunkedDataStream.h"
#include "test_support.h"

#include <QBuffer>
#include <QDataStream>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

namespace {

using vx::test::CapturedMessages;
using vx::test::MustParseFunction;
using vx::test::MustParseParameter;

std::string ListOf(const TThermFkt& f, int flags)
{
    CVXString out;
    f.List(out, flags);
    return out.GetString();
}

TEST(ThermFktParameters, NameFormsAreCanonical)
{
    const struct
    {
        const char* statement;
        int kind;
        const char* name;
        int type;
    } cases[] = {
        {"G(FCC_A1,AL,NI:VA;1) 298.15 -1000; 6000 N", 1, "G(FCC_A1,AL,NI:VA;1)", TThermFkt::TypeG},
        {"PARAMETER L(fcc_a1,al,ni:va;1) 298.15 -1000; 6000 N", 1, "G(FCC_A1,AL,NI:VA;1)", TThermFkt::TypeG},
        {"PARA BMAG(BCC_A2,FE:VA) 298.15 2.22; 6000 N", 1, "BMAGN(BCC_A2,FE:VA;0)", TThermFkt::TypeBMAGN},
        {"TC(BCC_A2, CR : VA ; 0) 298.15 -311.5; 6000 N", 1, "TC(BCC_A2,CR:VA;0)", TThermFkt::TypeTC},
        {"G(FCC_A1,AL;0) 298.15 -1000; 6000 N", 1, "G(FCC_A1,AL;0)", TThermFkt::TypeG},
        // Both ways of naming the diffusing element are one parameter.
        {"MQ(FCC_A1&AL,NI:VA;0) 298.15 -284000; 6000 N", 2, "MQ(FCC_A1&AL,NI:VA;0)", TThermFkt::TypeMQ},
        {"PARAMETER MQ&AL(FCC_A1,NI:VA;0) 298.15 -284000; 6000 N", 2, "MQ(FCC_A1&AL,NI:VA;0)", TThermFkt::TypeMQ},
        {"DQ(FCC_A1&ZR,AL:VA) ,, -242000; ,,N", 2, "DQ(FCC_A1&ZR,AL:VA;0)", TThermFkt::TypeDQ},
    };
    for (const auto& c : cases) {
        auto f = MustParseParameter(c.statement, c.kind);
        ASSERT_TRUE(f) << c.statement;
        EXPECT_EQ(ListOf(*f, TThermFkt::ListName), c.name) << c.statement;
        EXPECT_EQ(f->Type(), c.type) << c.statement;
    }
}

TEST(ThermFktParameters, KindDecidesWhichTypesAreKept)
{
    const QList<QByteArray> physical{"DP", "E"};
    const struct
    {
        const char* statement;
        int kind;
        TThermFkt::ParameterParse::Status status;
        int type;
    } cases[] = {
        {"MQ(FCC_A1&AL,NI:VA;0) 298.15 1; 6000 N", 1, TThermFkt::ParameterParse::Skipped, 0},
        {"CR(FCC_A1,NI:VA;0) 298.15 1; 6000 N", 1, TThermFkt::ParameterParse::Skipped, 0},
        {"G(FCC_A1,NI:VA;0) 298.15 1; 6000 N", 2, TThermFkt::ParameterParse::Skipped, 0},
        {"MF(FCC_A1&NI,NI:VA;0) 298.15 1; 6000 N", 2, TThermFkt::ParameterParse::Parsed, TThermFkt::TypeMF},
        {"G(FCC_A1,NI:VA;0) 298.15 1; 6000 N", 3, TThermFkt::ParameterParse::Skipped, 0},
        {"E(FCC_A1,NI:VA;0) 298.15 2E11; 6000 N", 3, TThermFkt::ParameterParse::Parsed, TThermFkt::TypePhysical + 1},
        {"THETA(FCC_A1,NI:VA;0) 298.15 1; 6000 N", 1, TThermFkt::ParameterParse::UnknownType, 0},
        {"V0(FCC_A1,NI:VA;0) 298.15 1; 6000 N", 2, TThermFkt::ParameterParse::UnknownType, 0},
    };
    for (const auto& c : cases) {
        TThermFkt::ParameterOptions options;
        options.kind = c.kind;
        options.physicalTypes = &physical;
        const auto parsed = TThermFkt::ParseParameter(c.statement, options);
        EXPECT_EQ(parsed.status, c.status) << c.statement << " kind " << c.kind;
        if (c.status == TThermFkt::ParameterParse::Parsed) {
            ASSERT_TRUE(parsed.function);
            EXPECT_EQ(parsed.function->Type(), c.type);
            EXPECT_EQ(parsed.function->Kind(), c.kind);
        } else {
            EXPECT_FALSE(parsed.function) << c.statement;
        }
    }
}

TEST(ThermFktParameters, KindFiltersOnARealDatabase)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    // NiCrAl.tdb has 245 PARAMETER statements, 18 of them MQ (counted in the file).
    const auto statements = vx::test::ReadStatements(dir + "/NiCrAl.tdb");
    ASSERT_EQ(statements.parameters.size(), 245u);
    for (const int kind : {1, 2}) {
        std::map<TThermFkt::ParameterParse::Status, int> counts;
        for (const QByteArray& text : statements.parameters) {
            TThermFkt::ParameterOptions options;
            options.kind = kind;
            const auto parsed = TThermFkt::ParseParameter(text.constData(), options);
            ++counts[parsed.status];
            EXPECT_NE(parsed.status, TThermFkt::ParameterParse::Failed) << text.constData() << ": " << parsed.error.GetString();
        }
        EXPECT_EQ(counts[TThermFkt::ParameterParse::Parsed], kind == 1 ? 227 : 18) << "kind " << kind;
        EXPECT_EQ(counts[TThermFkt::ParameterParse::Skipped], kind == 1 ? 18 : 227) << "kind " << kind;
    }
}

TEST(ThermFktParameters, MalformedNamesFailAndKeepWhatWasBuilt)
{
    const struct
    {
        const char* statement;
        const char* reason;
        bool halfBuilt;
    } cases[] = {
        {"G(FCC_A1,AL:VA;0 298.15 T; 6000 N", "missing ')'", false},
        {"G(FCC_A1,AL:VA;X) 298.15 T; 6000 N", "bad order 'X'", false},
        {"G(FCC_A1,AL:VA 298.15 T; 6000 N", "missing ')'", false},
        {"G FCC_A1,AL:VA;0) 298.15 T; 6000 N", "missing '('", false},
        {"G(,AL:VA;0) 298.15 T; 6000 N", "missing phase name", false},
        {"G(FCC_A1;0) 298.15 T; 6000 N", "missing ','", false},
        {"G(FCC_A1,AL,,NI:VA;0) 298.15 T; 6000 N", "bad constituents", false},
        {"MQ&AL(FCC_A1&NI,AL:VA;0) 298.15 T; 6000 N", "element given twice", false},
        {"G(FCC_A1,AL:VA;0) 298.15 1000*Q(T); 6000 N", "unknown function 'Q'", true},
        {"G(FCC_A1,AL:VA;0) 298.15 1000*T", "missing ';'", true},
    };
    for (const auto& c : cases) {
        const auto parsed = TThermFkt::ParseParameter(c.statement, {});
        EXPECT_EQ(parsed.status, TThermFkt::ParameterParse::Failed) << c.statement;
        EXPECT_NE(std::string(parsed.error.GetString()).find(c.reason), std::string::npos)
            << c.statement << " gave: " << parsed.error.GetString();
        EXPECT_EQ(parsed.function != nullptr, c.halfBuilt) << c.statement;
    }
}

TEST(ThermFktParameters, RangesListedInStatementFormReadBackToTheSameValues)
{
    TThermFktMgr symbols("symbols");
    symbols.Add(MustParseFunction(vx::test::kGhserAl));
    auto original = MustParseParameter(
        "G(LIQUID,AL;0) 298.15 +11005.029-11.841867*T+7.934E-20*T**7+GHSERAL#; 933.47 Y "
        "+10482.382-11.253974*T+1.231E+28*T**(-9)+GHSERAL#; 2900 N 91DIN");
    ASSERT_TRUE(original);
    ASSERT_EQ(symbols.Link(symbols), 1);
    TThermFktMgr parameters("parameters");
    TThermFkt* a = parameters.Add(std::move(original));
    TThermFkt* b = parameters.Add(MustParseParameter("G(LIQUID,AL;0) 298.15 0; 6000 N"));
    ASSERT_EQ(parameters.Link(symbols), 2);

    const std::string text = ListOf(*a, TThermFkt::ListRanges);
    EXPECT_EQ(text.rfind("298.15 +11005.029-11.841867*T+7.934E-20*T**7+GHSERAL#; 933.47 Y ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 8), "; 2900 N");
    ASSERT_EQ(TThermFkt::ParseFunctionPolynomials(*b, text.c_str()), 1);
    for (const double T : {298.15, 600.0, 933.47, 1500.0, 2900.0}) {
        a->Evaluate(T, 1e5, 2);
        b->Evaluate(T, 1e5, 2);
        EXPECT_EQ(a->Result().value, b->Result().value) << T;
        EXPECT_EQ(a->Result().d2T, b->Result().d2T) << T;
    }

    b->isProtected = true;
    EXPECT_EQ(ListOf(*b, TThermFkt::ListName | TThermFkt::ListRanges), "G(LIQUID,AL;0) *** protected ***");
    b->disabled = true;
    b->Evaluate(1000.0, 0.0, 0);
    EXPECT_EQ(ListOf(*b, TThermFkt::ListActive | TThermFkt::ListState),
              "0 (reg) ### disabled ### AktVal_T: 1000, AktVal_F: 0, PolyIndex: -1");
}

TEST(ThermFktParameters, MatchesTypeConstituentsOrderAndElement)
{
    auto f = MustParseParameter("L(FCC_A1,AL,NI:VA;1) 298.15 -1000; 6000 N");
    f->elementMark = 2;
    EXPECT_TRUE(f->Matches("L", "AL,NI:VA", 1, -1));
    EXPECT_TRUE(f->Matches("g", "al,ni:va", 1, 2));
    EXPECT_FALSE(f->Matches("G", "NI,AL:VA", 1, -1)); // odd orders change sign with the order of constituents
    EXPECT_FALSE(f->Matches("G", "AL,NI:VA", 0, -1));
    EXPECT_FALSE(f->Matches("TC", "AL,NI:VA", 1, -1));
    EXPECT_FALSE(f->Matches("G", "AL,NI:VA", 1, 3));
}

TEST(ThermFktManager, LaterDuplicateWinsAndTheEarlierIsReported)
{
    TThermFktMgr m("FCC_A1");
    m.Add(MustParseParameter("G(FCC_A1,AL:VA;0) 298.15 -1; 6000 N"));
    m.Add(MustParseParameter("L(FCC_A1,AL,NI:VA;0) 298.15 -2; 6000 N"));
    m.Add(MustParseParameter("G(FCC_A1,AL:VA;0) 298.15 -3; 6000 N"));
    m.Add(MustParseParameter("G(FCC_A1,AL:VA;1) 298.15 -4; 6000 N")); // other order: no duplicate
    m.Add(MustParseFunction("GONE 298.15 1; 6000 N"));
    m.Add(MustParseFunction("GONE# 298.15 2; 6000 N"));
    ASSERT_EQ(m.Link(m), 6);

    CVXString out;
    EXPECT_EQ(m.ReportDuplicates(&out), 2);
    EXPECT_EQ(std::string(out.GetString()),
              "\n*******    W A R N I N G    ******** \nThe following function(s) in FktMgr\n"
              "### FCC_A1 ###\nare detected twice:\n"
              "G(FCC_A1,AL:VA;0) 298.15 -1; 6000 N\nGONE 298.15 1; 6000 N\n");
    EXPECT_TRUE(m.At(0)->disabled && m.At(0)->duplicate);
    EXPECT_FALSE(m.At(2)->disabled);
    ASSERT_TRUE(m.UpdateValues(1000.0, 0.0, 0));
    EXPECT_EQ(m.At(0)->Value(), 0.0);
    EXPECT_EQ(m.At(2)->Value(), -3.0);
    EXPECT_EQ(m.FindFunction("gone")->Value(), 2.0);
}

TEST(ThermFktManager, WildcardsAndMissingSublatticesExpandOverThePhase)
{
    const std::map<QByteArray, TThermFkt::Sublattices> phases{
        {"AL3NI2", {{"AL"}, {"AL", "NI"}, {"NI", "VA"}}},
        {"FCC_A1", {{"AL", "NI"}, {"VA"}}},
    };
    const auto lookup = [&phases](const QByteArray& name) -> const TThermFkt::Sublattices* {
        const auto it = phases.find(name);
        return it == phases.end() ? nullptr : &it->second;
    };
    TThermFktMgr m("wildcards");
    m.Add(MustParseParameter("L(AL3NI2,AL:AL,NI:*;0) 298.15 -1; 6000 N"));
    m.Add(MustParseParameter("G(FCC_A1,AL;0) 298.15 -2; 6000 N"));
    m.Add(MustParseParameter("G(AL3NI2,AL:*:*;0) 298.15 -3; 6000 N"));
    EXPECT_EQ(m.ExpandWildcards(lookup), 2 + 1 + 4);

    QStringList names;
    for (int i = 0; i < m.GetSize(); ++i) names << QString::fromUtf8(m.At(i)->NameForm().GetString());
    EXPECT_EQ(names, QStringList({"G(AL3NI2,AL:AL,NI:NI;0)", "G(AL3NI2,AL:AL,NI:VA;0)", "G(FCC_A1,AL:VA;0)",
                                  "G(AL3NI2,AL:AL:NI;0)", "G(AL3NI2,AL:AL:VA;0)", "G(AL3NI2,AL:NI:NI;0)",
                                  "G(AL3NI2,AL:NI:VA;0)"}));

    CapturedMessages messages(vx::io::Error);
    TThermFktMgr bad("bad");
    bad.Add(MustParseParameter("G(FCC_A1,AL,*:VA;0) 298.15 -1; 6000 N"));
    bad.Add(MustParseParameter("G(FCC_A1,AL:VA:VA;0) 298.15 -1; 6000 N"));
    bad.Add(MustParseParameter("G(BCC_A2,*:VA;0) 298.15 -1; 6000 N"));
    EXPECT_EQ(bad.ExpandWildcards(lookup), -1);
    EXPECT_EQ(bad.GetSize(), 3);
    const auto errors = messages.In(vx::io::Error);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "*** ERROR *** error expanding wildcards 'G(FCC_A1,AL,*:VA;0)', illegal expression\n");
}

TEST(ThermFktManager, PairedTernaryParametersLoseTheirFlag)
{
    TThermFktMgr m("LIQUID");
    m.Add(MustParseParameter("L(LIQUID,AL,CR,NI;0) 298.15 1; 6000 N"));
    m.Add(MustParseParameter("L(LIQUID,AL,CR,NI;1) 298.15 2; 6000 N"));
    m.Add(MustParseParameter("L(FCC_A1,AL,CR,NI:VA;0) 298.15 3; 6000 N"));
    m.Add(MustParseParameter("L(LIQUID,AL,CR;1) 298.15 4; 6000 N"));
    EXPECT_TRUE(m.At(0)->ternary && m.At(1)->ternary && m.At(2)->ternary);
    EXPECT_FALSE(m.At(3)->ternary);
    m.PairTernaryParameters();
    EXPECT_FALSE(m.At(0)->ternary);
    EXPECT_FALSE(m.At(1)->ternary);
    EXPECT_TRUE(m.At(2)->ternary);
}

TEST(ThermFktManager, ListingAndStreamRoundTrip)
{
    TThermFktMgr m("FCC_A1");
    m.Add(MustParseFunction(vx::test::kGhserAl));
    m.Add(MustParseParameter("G(FCC_A1,AL:VA;0) 298.15 GHSERAL#+P*1E-6; 6000 N"));
    m.At(1)->disordered = true;
    m.At(1)->elementMark = 4;
    ASSERT_EQ(m.Link(m), 2);

    CVXString listing;
    m.List(listing, TThermFkt::ListName);
    EXPECT_EQ(std::string(listing.GetString()), "\nFunktionMgr: /FCC_A1/ Fkt#: 2\n\nGHSERAL\nG(FCC_A1,AL:VA;0)\n");

    QBuffer device;
    device.open(QIODevice::ReadWrite);
    QDataStream data(&device);
    ChunkedDataStream stream;
    stream.stream = &data;
    ASSERT_TRUE(m.Write(stream));
    device.seek(0);
    TThermFktMgr copy;
    ASSERT_TRUE(copy.Read(stream));
    ASSERT_EQ(copy.Link(copy), 2);
    EXPECT_STREQ(copy.GetName(), "FCC_A1");
    EXPECT_TRUE(copy.At(1)->disordered);
    EXPECT_EQ(copy.At(1)->elementMark, 4);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ListOf(*copy.At(i), 7), ListOf(*m.At(i), 7));
    ASSERT_TRUE(m.UpdateValues(1234.5, 2e5, 2));
    ASSERT_TRUE(copy.UpdateValues(1234.5, 2e5, 2));
    EXPECT_EQ(copy.At(1)->Value(), m.At(1)->Value());

    // A damaged stream fails instead of building half a manager.
    device.seek(0);
    QByteArray bytes = device.data();
    bytes.truncate(bytes.size() - 5);
    QBuffer shortDevice(&bytes);
    shortDevice.open(QIODevice::ReadOnly);
    QDataStream shortData(&shortDevice);
    stream.stream = &shortData;
    TThermFktMgr broken;
    EXPECT_FALSE(broken.Read(stream));
    EXPECT_EQ(broken.GetSize(), 0);
}

// Managers of phases in different threads share the symbols; each
// evaluation must see its own temperature's powers.
TEST(ThermFktManager, ThreadsAtDifferentTemperaturesDoNotDisturbEachOther)
{
    TThermFktMgr symbols("symbols");
    symbols.Add(MustParseFunction(vx::test::kGhserAl));
    ASSERT_EQ(symbols.Link(symbols), 1);
    TThermFktMgr first("first");
    first.Add(MustParseParameter("G(FCC_A1,AL:VA;0) 298.15 GHSERAL#-3*T**2+T**(-3); 6000 N"));
    ASSERT_EQ(first.Link(symbols), 1);
    TThermFktMgr second(first, "second");

    ASSERT_TRUE(first.UpdateValues(400.0, 0.0, 2));
    const double expected400 = first.At(0)->Value();
    ASSERT_TRUE(first.UpdateValues(2000.0, 0.0, 2));
    const double expected2000 = first.At(0)->Value();

    int mismatches = 0;
    std::thread other([&] {
        for (int i = 0; i < 20000; ++i) {
            second.UpdateValues(2000.0, 0.0, 2);
            if (second.At(0)->Value() != expected2000) ++mismatches;
        }
    });
    for (int i = 0; i < 20000; ++i) {
        first.UpdateValues(400.0, 0.0, 2);
        if (first.At(0)->Value() != expected400) ++mismatches;
    }
    other.join();
    EXPECT_EQ(mismatches, 0);
}

// Every FUNCTION and PARAMETER of the public databases compiles, and their
// symbols link without a cycle.
TEST(ThermFktDatabases, EveryStatementOfThePublicFilesCompiles)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    const char* const files[] = {"AlMgSi.tdb", "AlScZr.tdb", "FENI.TDB",   "NICRAL_TDB.tdb", "NiCrAl.tdb",
                                 "agcu.TDB",   "alcrni.tdb", "alfe.tdb",   "alni_dupin_2001.tdb", "alzn_mey.tdb",
                                 "ccrfe.TDB",  "cost507r.TDB", "crfe.TDB", "cumg.tdb",   "cuo.tdb",
                                 "diffusion.tdb", "femns.tdb", "pbsn.tdb",   "sl_chen.tdb"};
    for (const char* file : files) {
        const auto statements = vx::test::ReadStatements(dir + "/" + file);
        TThermFktMgr symbols(file);
        for (const QByteArray& text : statements.functions) {
            CVXString error;
            auto f = TThermFkt::ParseFunction(text.constData(), TemperatureDefaults{}, &error);
            EXPECT_TRUE(f) << file << ": " << text.constData() << ": " << error.GetString();
            symbols.Add(std::move(f));
        }
        ThermFktLinkReport report;
        EXPECT_EQ(symbols.Link(symbols, &report), symbols.GetSize()) << file;
        for (const QByteArray& text : statements.parameters) {
            for (const int kind : {1, 2}) {
                TThermFkt::ParameterOptions options;
                options.kind = kind;
                const auto parsed = TThermFkt::ParseParameter(text.constData(), options);
                EXPECT_NE(parsed.status, TThermFkt::ParameterParse::Failed)
                    << file << ": " << text.constData() << ": " << parsed.error.GetString();
            }
        }
    }
}

} // namespace
