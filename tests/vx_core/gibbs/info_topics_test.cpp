// Information topics: the dispatch of topic numbers and phase names, the
// phase summaries, and the equation-system listings against the layout of
// the solver vector and forward differences.
#include "gibbs_fixture.h"
#include "../equilibrium/ideal_fixtures.h"

#include "database/CVXDataMgr.h"
#include "numerics/CVXSolverWorkArea.h"
#include "kinetics/CVXKineticAccelerator.h"
#include "numerics/solver_result.h"
#include "states/window_events.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

constexpr int kSystemLinked = 0x10000;

std::vector<std::string> Names(CVXGibbs& g)
{
    myCArray<CVXString> names;
    g.GetSolverVariableNames(names);
    std::vector<std::string> out;
    for (int i = 0; i < names.GetSize(); ++i) out.emplace_back(names[i].GetString());
    return out;
}

// The ideal lens at 1100 K and x_B = 0.5 with LIQUID (0.7) and SOLID (0.3)
// active at equal site fractions.
class InfoTopics : public vx::test::IdealLensTest
{
protected:
    void SetUp() override
    {
        IdealLensTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Gibbs().SetTotalAmountOfElementByName("B", 0.5, false, 1));
        Gibbs().SetTemperature(1100.0, true);
        Start(liquid_, 0.7);
        Start(solid_, 0.3);
        printed_.Clear();
    }
    void TearDown() override
    {
        vx::states::SetListingReceiverHook(nullptr);
        GibbsTest::TearDown();
    }

    static void Start(CVXPhase* p, double amount)
    {
        p->flags = (p->flags | CVXPhase::FlagActive) & ~static_cast<std::uint32_t>(CVXPhase::FlagSuspended);
        p->f = amount;
        p->y(0, 0) = 0.5;
        p->y(0, 1) = 0.5;
        p->CalcMoleFractions(2);
    }

    // Lays out the unknowns and sizes the solver arrays for them.
    int Layout(bool selectReference = true)
    {
        CVXGibbs& g = Gibbs();
        if (selectReference) g.SelectReferencePhase();
        g.SetupEquilibriumVariables();
        const int n = g.NumPrimaryUnknowns + g.NumMultipliers + g.NumSignUnknowns;
        g.SetupSolverWorkArea(static_cast<unsigned int>(n + 10));
        return n;
    }

    std::string Message() const { return printed_.In(vx::io::Message); }
};

TEST_F(InfoTopics, UnlistedTopicsAnswerNotAvailable)
{
    for (int topic : {-1, 0, 9, 16, 19, 23, 29, 32, 35, 41, 59, 61, 99, 106, 109, 111, 119, 121, 100000}) {
        printed_.Clear();
        EXPECT_EQ(Gibbs().SendInfoOn(nullptr, topic, "LIQUID", nullptr, 0, 0), 1) << topic;
        // The text's own line break and the one of the output.
        EXPECT_EQ(Message(), "topic not abvailable!\n\n") << topic;
    }
}

TEST_F(InfoTopics, OnePhaseTopicsMatchFullNamesExactly)
{
    for (int topic : {12, 15, 22, 36, 37, 39, 40, 102, 103, 104, 105}) {
        printed_.Clear();
        EXPECT_EQ(Gibbs().SendInfoOn(nullptr, topic, "LIQUI", nullptr, 0, 0), 1) << topic;
        EXPECT_EQ(Message(), "\n") << topic;
        printed_.Clear();
        Gibbs().SendInfoOn(nullptr, topic, nullptr, nullptr, 0, 0);
        EXPECT_EQ(Message(), "Sorry, no phase selected ...\n") << topic;
    }
    CVXString expected;
    liquid_->ListPhaseData(expected, 0);
    printed_.Clear();
    Gibbs().SendInfoOn(nullptr, 12, "LIQUID", nullptr, 0, 0);
    EXPECT_EQ(Message(), std::string(expected.GetString()) + "\n");
}

TEST(InfoTopicsWithoutPhases, NoPhasesComesBeforeNoName)
{
    CVX_coreApp::instance().ResetKernel();
    vx::test::PrintedText printed;
    CVXGibbs& g = CVX_coreApp::instance().defaultGibbs;
    for (int topic : {10, 11, 12, 40, 105}) {
        printed.Clear();
        EXPECT_EQ(g.SendInfoOn(nullptr, topic, nullptr, nullptr, 0, 0), 1);
        EXPECT_EQ(printed.In(vx::io::Message), "Sorry, no phases available ...\n") << topic;
    }
}

TEST_F(InfoTopics, FunctionListingKeepsItsSectionOrder)
{
    EXPECT_EQ(Gibbs().SendInfoOn(nullptr, 13, nullptr, nullptr, 0, 0), 1);
    const std::string text = Message();
    const auto diffusion = text.find("\n------------ DiffusionData -------------\n");
    const auto physical = text.find("\n------------ PhysicalData -------------\n");
    ASSERT_NE(diffusion, std::string::npos) << text;
    ASSERT_NE(physical, std::string::npos) << text;
    EXPECT_LT(diffusion, physical);
    CVXString thermodynamic;
    App().dataMgr.GetFunctionManager(CVXDataMgr::Thermodynamic).List(thermodynamic, 0);
    EXPECT_EQ(text.substr(0, diffusion), thermodynamic.GetString());
}

int g_events = 0;
bool countingReceiver(void* /*receiver*/, const char* /*text*/)
{
    ++g_events;
    return true;
}

TEST_F(InfoTopics, ReceiverGetsOneEventPerSectionAndNothingIsPrinted)
{
    vx::states::SetListingReceiverHook(&countingReceiver);
    int receiver = 0;
    g_events = 0;
    Gibbs().SendInfoOn(&receiver, 10, nullptr, nullptr, 0, 0);
    EXPECT_EQ(g_events, 2);
    g_events = 0;
    Gibbs().SendInfoOn(&receiver, 11, nullptr, nullptr, 0, 0);
    EXPECT_EQ(g_events, 3);
    EXPECT_EQ(Message(), "");
}

TEST_F(InfoTopics, StatusSummaryMarksEachPhase)
{
    struct Case
    {
        std::uint32_t set;
        const char* marker;
    };
    const Case cases[] = {
        {CVXPhase::FlagFixed, "\tfixed\t"},
        {CVXPhase::FlagFixed | CVXPhase::FlagFixedAtZero, "\tfix_0\t"},
        {CVXPhase::FlagFixedFormulaUnits, "\tfix_fu\t"},
        {CVXPhase::FlagDormant, "\tdorm.\t"},
    };
    const std::uint32_t original = solid_->flags;
    for (const Case& c : cases) {
        solid_->flags = original | c.set;
        printed_.Clear();
        Gibbs().SendInfoOn(nullptr, 11, nullptr, nullptr, 0, 0);
        const std::string text = Message();
        const std::string line = text.substr(text.find("SOLID"), text.find('\n', text.find("SOLID")) - text.find("SOLID"));
        EXPECT_EQ(line.substr(0, 13), "SOLID        ");
        EXPECT_NE(line.find(c.marker), std::string::npos) << line;
    }
    // An inactive phase lists after the heading; the third output holds the
    // suspended phases and is an empty line without any.
    solid_->flags = original;
    solid_->f = 0.0;
    printed_.Clear();
    Gibbs().SendInfoOn(nullptr, 11, nullptr, nullptr, 0, 0);
    const std::string text = Message();
    const auto inactive = text.find("### inactive ###\nSOLID        \t");
    ASSERT_NE(inactive, std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    EXPECT_EQ(text.find("### suspended ###"), std::string::npos);
}

TEST_F(InfoTopics, StatusSummaryValueFormat)
{
    solid_->f = 0.0;
    liquid_->f = 1.0;
    Gibbs().SelectReferencePhase();
    printed_.Clear();
    Gibbs().SendInfoOn(nullptr, 11, nullptr, nullptr, 0, 0);
    const std::string text = Message();
    // The reference phase carries "*" right after its padded name; the value
    // part is the amount and the driving force.
    EXPECT_EQ(text.rfind("LIQUID       *\tact\t1.00000e+00  dfm: ", 0), 0u) << text;
}

struct NameCase
{
    const char* name;
    bool freeTemperature;
    bool freeContent;
    bool amountFromBalance;
    std::uint32_t solidFlags; // added to SOLID
    std::vector<std::string> expected;
};

class SolverNames : public InfoTopics, public ::testing::WithParamInterface<NameCase>
{};

TEST_P(SolverNames, FollowTheSolverVector)
{
    const NameCase& c = GetParam();
    CVXGibbs& g = Gibbs();
    g.TemperatureUnknown = c.freeTemperature;
    g.ElementAmountUnknown = c.freeContent;
    g.StepElement = g.GetElementIndex("B");
    g.RefPhaseAmountFromBalance = c.amountFromBalance ? 1 : 0;
    solid_->flags |= c.solidFlags;
    const int n = Layout();
    const std::vector<std::string> names = Names(g);
    EXPECT_EQ(static_cast<int>(names.size()), n);
    EXPECT_EQ(names, c.expected);
}

// The lens: per phase its amount and two site fractions, the potential of B
// (A is the reference element), the amount multiplier and one site balance
// per phase. LIQUID takes the larger amount and is the reference phase.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SolverNames,
    ::testing::Values(
        NameCase{"Fixed", false, false, false, 0,
                 {"LIQUID", "*LIQUID*A", "*LIQUID*B", "SOLID", "*SOLID*A", "*SOLID*B", "gamma_B", "alpha", "lambda0",
                  "lambda1"}},
        NameCase{"FreeTemperatureAndContent", true, true, false, 0,
                 {"T", "theta", "X_B", "beta_B", "LIQUID", "*LIQUID*A", "*LIQUID*B", "SOLID", "*SOLID*A", "*SOLID*B",
                  "gamma_B", "alpha", "lambda0", "lambda1"}},
        NameCase{"AmountFromBalance", false, false, true, 0,
                 {"*LIQUID*A", "*LIQUID*B", "SOLID", "*SOLID*A", "*SOLID*B", "gamma_B", "lambda0", "lambda1"}},
        NameCase{"FixedPhase", false, false, false, CVXPhase::FlagFixed,
                 {"LIQUID", "*LIQUID*A", "*LIQUID*B", "*SOLID*A", "*SOLID*B", "gamma_B", "alpha", "lambda0",
                  "lambda1"}},
        NameCase{"DormantPhase", false, false, false, CVXPhase::FlagDormant,
                 {"LIQUID", "*LIQUID*A", "*LIQUID*B", "gamma_B", "alpha", "lambda0"}},
        NameCase{"FixedFormulaUnits", false, false, false, CVXPhase::FlagFixed | CVXPhase::FlagFixedFormulaUnits,
                 {"LIQUID", "*LIQUID*A", "*LIQUID*B", "*SOLID*A", "*SOLID*B", "gamma_B", "alpha", "lambda0", "lambda1",
                  "nu_SOLID"}}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST_F(InfoTopics, TrapMultipliersAreNamedInPairs)
{
    Layout();
    Gibbs().TotalTrapUnknowns = 5;
    int paired = 0;
    for (const std::string& name : Names(Gibbs())) paired += name.size() > 7 && name.back() == 'i' ? 1 : 0;
    EXPECT_EQ(paired, 2);
    const std::vector<std::string> names = Names(Gibbs());
    EXPECT_NE(std::find(names.begin(), names.end(), "lambda1i"), names.end());
}

TEST_F(InfoTopics, EquationTopicsNeedALinkedSystem)
{
    App().flags &= ~static_cast<std::uint32_t>(kSystemLinked);
    for (int topic : {100, 101}) {
        printed_.Clear();
        EXPECT_EQ(Gibbs().SendInfoOn(nullptr, topic, nullptr, nullptr, 0, 0), 0);
        EXPECT_EQ(Message(), "");
    }
}

TEST_F(InfoTopics, InconsistentSizesAreReported)
{
    Layout();
    ++Gibbs().NumMultipliers; // one unknown more than there are names
    printed_.Clear();
    EXPECT_EQ(Gibbs().SendInfoOn(nullptr, 100, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(Message(), "Set inconsistent...\n\n");
    printed_.Clear();
    Gibbs().RefPhaseAmountFromBalance = 1;
    EXPECT_EQ(Gibbs().SendInfoOn(nullptr, 101, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(Message(), "Set inconsistent...\n\n");
}

TEST_F(InfoTopics, JacobianCheckTableHasOneRowPerUnknown)
{
    const int n = Layout();
    CVXSolverWorkArea& area = *Gibbs().GetSolverWorkArea();
    for (int i = 0; i < n; ++i) {
        area.Solution[i] = 0.5 + i;
        area.Step[i] = -1e-3 * i;
        area.Residuals[i] = 2.0 * i;
        area.SavedResiduals[i] = 0.25;
    }
    printed_.Clear();
    EXPECT_EQ(Gibbs().SendInfoOn(nullptr, 100, nullptr, nullptr, 0, 0), 1);
    std::string expected = "VarName\tX[i]\tdeltax[i]\tfv[i]\tfvnum[i]\n";
    const std::vector<std::string> names = Names(Gibbs());
    for (int i = 0; i < n; ++i) {
        char row[200];
        std::snprintf(row, sizeof row, "%s\t%6e\t%6e\t%6e\t%6e\n", names[static_cast<size_t>(i)].c_str(), 0.5 + i,
                      -1e-3 * i, 2.0 * i, 0.25);
        expected += row;
    }
    EXPECT_EQ(Message(), expected + "\n");
}

// The rows of one matrix section of topic 101: the lines after its title,
// each a name and n values.
std::vector<std::vector<double>> Section(const std::string& text, const std::string& title, int n)
{
    std::vector<std::vector<double>> rows;
    const auto start = text.find(title);
    if (start == std::string::npos) return rows;
    const QStringList lines = QString::fromStdString(text.substr(start + title.size())).split('\n');
    for (int r = 1; r <= n && r < lines.size(); ++r) {
        const QStringList fields = lines[r].split('\t');
        std::vector<double> row;
        for (int c = 1; c < fields.size(); ++c) row.push_back(fields[c].toDouble());
        rows.push_back(row);
    }
    return rows;
}

TEST_F(InfoTopics, NumericalJacobianAgreesWithTheAnalyticalOne)
{
    const int n = Layout();
    CVXSolverWorkArea& area = *Gibbs().GetSolverWorkArea();
    Gibbs().GetSystemVector(area.Solution.GetData());
    Gibbs().GetPotentialVector(area.Solution.GetData());
    for (int i = Gibbs().NumPrimaryUnknowns; i < n; ++i) area.Solution[i] = -1000.0 * (1 + i % 3);

    printed_.Clear();
    EXPECT_EQ(Gibbs().SendInfoOn(nullptr, 101, nullptr, nullptr, 0, 0), 1);
    const std::string text = Message();
    EXPECT_EQ(text.rfind("numerical\n\tLIQUID\t*LIQUID*A\t", 0), 0u) << text.substr(0, 80);

    const auto numerical = Section(text, "numerical\n", n);
    const auto analytical = Section(text, "analytical:\n", n);
    ASSERT_EQ(static_cast<int>(numerical.size()), n);
    ASSERT_EQ(static_cast<int>(analytical.size()), n);
    for (int r = 0; r < n; ++r) {
        ASSERT_EQ(static_cast<int>(analytical[static_cast<size_t>(r)].size()), n);
        double scale = 1.0;
        for (double v : analytical[static_cast<size_t>(r)]) scale = std::max(scale, std::fabs(v));
        for (int c = 0; c < n; ++c)
            EXPECT_NEAR(numerical[static_cast<size_t>(r)][static_cast<size_t>(c)],
                        analytical[static_cast<size_t>(r)][static_cast<size_t>(c)], 1e-5 * scale)
                << r << ", " << c;
    }
    for (const char* heading : {"Symmetry-factor: ", "Differences ...\n\t", "relative differences ...\n\t"})
        EXPECT_NE(text.find(heading), std::string::npos) << heading;
}

TEST_F(InfoTopics, NumericalJacobianNamesTheReferencePhase)
{
    Gibbs().RefPhaseAmountFromBalance = 1;
    Layout();
    printed_.Clear();
    Gibbs().SendInfoOn(nullptr, 101, nullptr, nullptr, 0, 0);
    EXPECT_EQ(Message().rfind("RefPhase: LIQUID, numerical\n\t*LIQUID*A\t", 0), 0u) << Message().substr(0, 80);

    // Without a reference phase every phase keeps its amount.
    Gibbs().RefPhase.clear();
    Layout(false);
    printed_.Clear();
    Gibbs().SendInfoOn(nullptr, 101, nullptr, nullptr, 0, 0);
    EXPECT_EQ(Message().rfind("RefPhase: +++ unknown +++numerical\n\tLIQUID\t", 0), 0u) << Message().substr(0, 80);
}

std::string Formatted(const char* format, double value)
{
    char text[100];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST_F(InfoTopics, VariableValues)
{
    const auto list = [&](std::vector<const char*> descriptors) {
        printed_.Clear();
        const int answer = Gibbs().SendInfoOn(nullptr, 20, reinterpret_cast<const char*>(descriptors.data()), nullptr,
                                              static_cast<int>(descriptors.size()), 0);
        EXPECT_EQ(answer, descriptors.empty() ? 0 : 1);
        return Message();
    };
    const std::string plain = "T\t" + Formatted("%+12.12e", 1100.0) + "\n";
    EXPECT_EQ(list({"T$%.2f"}), "T\t1100.00\n\n\n");
    EXPECT_EQ(list({"T"}), plain + "\n\n");
    // A tail that is no single number conversion falls back to the default.
    for (const char* tail : {"T$%s", "T$%n", "T$%d%d", "T$%999999f"}) EXPECT_EQ(list({tail}), plain + "\n\n") << tail;
    // The second descriptor fails: only the first is listed.
    EXPECT_EQ(list({"T", "no_such_variable_xyz", "T"}), plain + "\n\n");
    // Names longer than 45 characters are cut, a tail beyond them with them.
    const std::string longName = "T+0*12345678901234567890123456789012345678901$%.1f";
    ASSERT_EQ(longName.size(), 50u);
    EXPECT_EQ(list({longName.c_str()}), longName.substr(0, 45) + "\t" + Formatted("%+12.12e", 1100.0) + "\n\n\n");
    EXPECT_EQ(list({}), "no variables selected ...\n");
}

TEST_F(InfoTopics, BufferVariables)
{
    CVXGibbs& g = Gibbs();
    const int buffer = g.CreateNewBuffer("lines");
    ASSERT_GE(buffer, 0);
    for (double T : {1000.0, 1050.0}) {
        g.SetTemperature(T, true);
        g.stepValue = T;
        ASSERT_TRUE(g.StoreStateInBufferLine(buffer, "", false, true));
    }
    const char* descriptors[] = {"T$%.1f", "T"};
    printed_.Clear();
    EXPECT_EQ(g.SendInfoOn(nullptr, 21, reinterpret_cast<const char*>(descriptors), nullptr, 2, buffer), 1);
    EXPECT_EQ(Message(), "T$\tT\t\n1000.0\t" + Formatted("%+5.5e", 1000.0) + "\t\n1050.0\t" +
                             Formatted("%+5.5e", 1050.0) + "\t\n\n");
    printed_.Clear();
    EXPECT_EQ(g.SendInfoOn(nullptr, 21, reinterpret_cast<const char*>(descriptors), nullptr, 2, g.Buffers.size()), 0);
    EXPECT_EQ(Message(), "Buffer not available\n");
    const int empty = g.CreateNewBuffer("empty");
    printed_.Clear();
    EXPECT_EQ(g.SendInfoOn(nullptr, 21, reinterpret_cast<const char*>(descriptors), nullptr, 2, empty), 0);
    EXPECT_EQ(Message(), "Selected buffer is empty ...\n");
}

TEST_F(InfoTopics, ChemicalPotentials)
{
    // SOLID holds no B: its B entries stay empty.
    solid_->y(0, 0) = 1.0;
    solid_->y(0, 1) = 0.0;
    solid_->CalcMoleFractions(2);
    printed_.Clear();
    EXPECT_EQ(Gibbs().SendInfoOn(nullptr, 14, nullptr, nullptr, 1, 0), 1);
    const std::string text = Message();
    EXPECT_EQ(text.rfind("\t# global #\tLIQUID    \tSOLID     \n\nmu(absolute), sublattice = 1 ...\nA\t", 0), 0u)
        << text;
    EXPECT_NE(text.find("\nmu(relative), sublattice = 1 ...\nA\t"), std::string::npos);
    EXPECT_NE(text.find("\ngm0, default ...\nA\t+0.00000e+00\t"), std::string::npos);
    // Each of the three B rows ends with the empty SOLID column.
    int emptyColumns = 0;
    for (auto at = text.find("\t\t\n"); at != std::string::npos; at = text.find("\t\t\n", at + 1)) ++emptyColumns;
    EXPECT_EQ(emptyColumns, 3) << text;

    App().flags &= ~static_cast<std::uint32_t>(kSystemLinked);
    printed_.Clear();
    EXPECT_EQ(Gibbs().SendInfoOn(nullptr, 14, nullptr, nullptr, -1, 0), 0);
    EXPECT_EQ(Message(), "");
}

TEST_F(InfoTopics, PhaseListOrder)
{
    const auto status = [](CVXPhase* p) {
        CVXString text;
        p->ListStatus(text, 0);
        return std::string(text.GetString()) + "\n";
    };
    // Active phases by amount, largest first.
    liquid_->f = 0.2;
    solid_->f = 0.8;
    printed_.Clear();
    Gibbs().SendInfoOn(nullptr, 10, nullptr, nullptr, 0, 0);
    EXPECT_EQ(Message().rfind(status(solid_) + status(liquid_) + "\n### inactive ###\n\n", 0), 0u);

    // Nothing active: an empty first output; without a reference phase the
    // inactive phases keep the system order.
    liquid_->f = 0.0;
    solid_->f = 0.0;
    Gibbs().RefPhase.clear();
    printed_.Clear();
    Gibbs().SendInfoOn(nullptr, 10, nullptr, nullptr, 0, 0);
    EXPECT_EQ(Message(), "\n### inactive ###\n\n" + status(liquid_) + status(solid_) + "\n");

    // Suspended phases are named after the inactive ones.
    solid_->flags |= CVXPhase::FlagSuspended;
    printed_.Clear();
    Gibbs().SendInfoOn(nullptr, 10, nullptr, nullptr, 0, 0);
    EXPECT_EQ(Message(), "\n### inactive ###\n\n" + status(liquid_) + "### suspended ###\nSOLID\n\n\n");
}

TEST_F(InfoTopics, AcceleratorSummaryListsNewestFirst)
{
    CVXGibbs& g = Gibbs();
    g.KineticAccelerator = std::make_unique<CVXKineticAccelerator>();
    ASSERT_TRUE(g.KineticAccelerator->Setup(&g, 10));
    struct_kin_acc_data limited;
    limited.iterations = 4;
    limited.maxTimeStep = 2.0;
    limited.totalTime = 10.0;
    limited.loops = 1;
    limited.phase = liquid_;
    struct_kin_acc_data free;
    free.iterations = 5;
    free.maxTimeStep = 3.0;
    free.totalTime = 12.5;
    free.loops = 2;
    g.KineticAccelerator->records = {limited, free};
    liquid_->KineticAccelerator.records.resize(1);
    liquid_->KineticAccelerator.records[0].limitType = 0;
    liquid_->KineticAccelerator.records[0].index = 3;
    liquid_->KineticAccelerator.records[0].timeStep = 0.5;
    g.SelectReferencePhase();
    printed_.Clear();
    EXPECT_EQ(g.SendInfoOn(nullptr, 38, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(Message(), "\n############ kinetic accelerator summary #################\n\n"
                         "currently used number of records 2/10\n"
                         "\n\n############ last stored accelerator information #################\n\n"
                         "its/type/ind/loop\tphase_name\t\tthis_delta_t\tglobal_max_dt\ttotal_t\tmax_dt_string\n"
                         "5/-1/-1/2\t ---                    \t0.0000e+00\t3.0000e+00\t1.2500e+01\t-/-\n"
                         "4/0/3/1\tLIQUID                  \t5.0000e-01\t2.0000e+00\t1.0000e+01\t-/3\n\n");
    // Without a reference phase the error line heads the summary.
    g.RefPhase.clear();
    printed_.Clear();
    g.SendInfoOn(nullptr, 38, nullptr, nullptr, 0, 0);
    EXPECT_EQ(Message().rfind("\n*** error *** no reference phase found ...\n\n###", 0), 0u);
}

} // namespace
