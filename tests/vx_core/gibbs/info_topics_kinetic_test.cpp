// Information topics of precipitation domains and the kinetic state: the
// solute traps of a domain (60), the growth-rate listing of a size class
// (110) and the last solute-drag evaluation (120).
#include "gibbs_fixture.h"

#include "kinetics/CVXKineticsMgr.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

constexpr std::uint32_t kSystemLinked = 0x10000;

QString LensFixture() { return QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/equilibrium/fixtures/ideal_lens.tdb"; }

// The ideal lens (elements VA, A, B) at x_B = 0.5 with LIQUID as the matrix
// of the domain "grains"; SOLID can be made a kinetic precipitate.
class KineticInfoTopics : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(LensFixture(), {"VA", "A", "B"}, "A")) << printed_.All();
        CVXGibbs& g = Gibbs();
        liquid_ = g.GetPhaseHandleByName("LIQUID", true).unchecked();
        solid_ = g.GetPhaseHandleByName("SOLID", true).unchecked();
        ASSERT_TRUE(liquid_ && solid_);
        va_ = g.VacancyIndex;
        a_ = ElementIndex("A");
        b_ = ElementIndex("B");
        ASSERT_TRUE(va_ >= 0 && a_ >= 0 && b_ >= 0);
        liquid_->y(0, 0) = 0.5;
        liquid_->y(0, 1) = 0.5;
        liquid_->CalcMoleFractions(2);
        domain_ = g.GetPrecipitationDomain(g.CreatePrecipitationDomain("grains", liquid_));
        ASSERT_NE(domain_, nullptr);
        liquid_->KinMgr.PrecDomain = domain_;
        printed_.Clear();
    }

    int ElementIndex(const char* name) const
    {
        const CVXGibbs& g = Gibbs();
        for (int i = 0; i < g.GetNumElements(); ++i)
            if (std::string(g.Elements[i].Name) == name) return i;
        return -1;
    }

    void MakeSolidAPrecipitate()
    {
        solid_->Kind = CVXPhase::KindPrecipitate;
        solid_->KinMgr.isPrecipitate = true;
    }

    struct_Solute_Trap& AddTrap(int element, int site)
    {
        struct_Solute_Trap& trap = liquid_->KinMgr.fsd_traps.emplace_back();
        trap.element = element;
        trap.trap_site = site;
        return trap;
    }

    bool Send(int topic, const char* text, int option)
    {
        printed_.Clear();
        return Gibbs().SendInfoOn(nullptr, topic, text, nullptr, option, 0) != 0;
    }

    std::string Message() const { return printed_.In(vx::io::Message); }

    // The elements' columns in system order: "-\t" except `value` at `at`.
    std::string Columns(int at, const std::string& value) const
    {
        std::string row;
        for (int e = 0; e < Gibbs().GetNumElements(); ++e) row += e == at ? value + "\t" : "-\t";
        return row;
    }

    // Per element in system order, `vacancy` in the vacancy column.
    std::string PerElement(const std::string& vacancy, const std::string& a, const std::string& b) const
    {
        std::string row;
        for (int e = 0; e < Gibbs().GetNumElements(); ++e) row += (e == va_ ? vacancy : e == a_ ? a : b) + "\t";
        return row;
    }

    CVXPhase* liquid_ = nullptr;
    CVXPhase* solid_ = nullptr;
    CVXPrecipitationDomain* domain_ = nullptr;
    int va_ = -1;
    int a_ = -1;
    int b_ = -1;
};

// ---- topic 60 ----

TEST_F(KineticInfoTopics, SoluteTrapsNeedAValidDomainWithTraps)
{
    AddTrap(b_, 1000);
    // One domain exists: index 1 is the first past the end.
    for (int index : {-1, 1, 7}) {
        EXPECT_FALSE(Send(60, nullptr, index)) << index;
        EXPECT_EQ(Message(), "invalid precipitation domain ...\n") << index;
    }

    liquid_->KinMgr.fsd_traps.clear();
    EXPECT_FALSE(Send(60, nullptr, 0));
    EXPECT_EQ(Message(), "no fsk traps defined ...\n");

    // A domain without a matrix phase has no traps either.
    AddTrap(b_, 1000);
    domain_->matrixPhase.clear();
    EXPECT_FALSE(Send(60, nullptr, 0));
    EXPECT_EQ(Message(), "no fsk traps defined ...\n");
}

TEST_F(KineticInfoTopics, SoluteTrapTableOfTwoTrapsAndACouplePair)
{
    // Two traps with effective densities 0.15 and 0.05: V_L = 1 / (1 - 0.2) =
    // 1.25 turns the lattice site fractions into mole fractions.
    domain_->ReciprocalRegularSiteFraction = 1.25;
    domain_->y_L.assign(static_cast<size_t>(Gibbs().GetNumElements()), 0.0);
    domain_->y_L[static_cast<size_t>(a_)] = 0.25;
    domain_->y_L[static_cast<size_t>(b_)] = 0.5;
    liquid_->KinMgr.X_Va_act = 1e-6;

    struct_Solute_Trap& onPair = AddTrap(b_, 1052);
    onPair.trap_partitioning_ratio = 4.0;
    onPair.y_T = 0.8;
    onPair.effective_trap_density = 0.15; // X_T = 0.8 * 0.15 = 0.12
    struct_Solute_Trap& onDislocations = AddTrap(a_, 1000);
    onDislocations.trap_partitioning_ratio = 2.0;
    onDislocations.y_T = 0.5;
    onDislocations.effective_trap_density = 0.05; // X_T = 0.025

    CVXKineticsMgr::CouplePairState& pair = liquid_->KinMgr.couples_pairs.emplace_back();
    pair.first_element = a_;
    pair.second_element = b_;
    pair.partitioning_ratio_0 = 3.0;
    pair.partitioning_ratio_1 = 6.0;
    pair.y_L_first = 0.2;
    pair.y_T_first = 0.6;
    pair.y_L_second = 0.1;
    pair.y_T_second = 0.6;
    // Coordination c = 0.5 at X_A = X_B = 0.5: trap sites c * X = 0.25 and
    // lattice sites 1 - c * X = 0.75 for both elements.
    pair.lattice_sites_first = 0.75;
    pair.trap_sites_first = 0.25;
    pair.lattice_sites_second = 0.75;
    pair.trap_sites_second = 0.25;

    ASSERT_TRUE(Send(60, nullptr, 0));
    std::string expected = "\t" + PerElement("SV", "A", "B") + "\n";
    expected += "partitioning ratios ...\n";
    expected += "#0, cc#2\t" + Columns(b_, "4.00000000e+00") + "\n";
    expected += "#1, disl\t" + Columns(a_, "2.00000000e+00") + "\n";
    expected += "\ntrapping site fraction (y_L, y_Tk) ...\n";
    expected += "lattice\t" + PerElement("0.00000000e+00", "2.50000000e-01", "5.00000000e-01") + "\n";
    expected += "#0, cp#2\t" + Columns(b_, "8.00000000e-01") + "\n";
    expected += "#1, disl\t" + Columns(a_, "5.00000000e-01") + "\n";
    expected += "\ntrapping mole fractions (X_L, X_Tk) ...\n";
    // The matrix holds A and B half and half; the vacancy column is the
    // kinetic data's vacancy fraction.
    expected += "total\t" + PerElement("1.00000000e-06", "5.00000000e-01", "5.00000000e-01") + "\n";
    expected += "lattice\t" + PerElement("0.00000000e+00", "2.00000000e-01", "4.00000000e-01") + "\n";
    expected += "#0, cp#2\t" + Columns(b_, "1.20000000e-01") + "\n";
    expected += "#1, disl\t" + Columns(a_, "2.50000000e-02") + "\n";
    expected += "\n\nCouples&Pairs ...\n";
    expected += "\npartitioning ratios ...\n";
    const auto coupleRow = [&](const std::string& first, const std::string& second) {
        std::string row = "#0(A,B)\t";
        for (int e = 0; e < Gibbs().GetNumElements(); ++e) row += (e == a_ ? first : e == b_ ? second : "-") + "\t";
        return row + "\n";
    };
    expected += coupleRow("3.00000000e+00", "6.00000000e+00");
    expected += "\ntrapping site fraction (y_L, y_Tk) ...\n";
    expected += "lattice ...\n" + coupleRow("2.00000000e-01", "1.00000000e-01");
    expected += "\ntrap ...\n" + coupleRow("6.00000000e-01", "6.00000000e-01");
    expected += "\n\ntrapping mole fractions (X_L, X_Tk) ...\n";
    // X_L = y_L * lattice sites, X_T = y_T * trap sites.
    expected += "\nlattice ...\n" + coupleRow("1.50000000e-01", "7.50000000e-02");
    expected += "\ntrap ...\n" + coupleRow("1.50000000e-01", "1.50000000e-01");
    EXPECT_EQ(Message(), expected + "\n");
}

// The kind column of trap 0 in the ratio, site-fraction and mole-fraction
// sections; `row` is the "#0, " line of one section.
std::string KindColumn(const std::string& row, int numElements)
{
    const std::string rest = row.substr(4);
    const auto tabs = static_cast<int>(std::count(rest.begin(), rest.end(), '\t'));
    return tabs > numElements ? rest.substr(0, rest.find('\t') + 1) : std::string();
}

struct KindCase
{
    const char* what;
    int site;                // -1: the vacancy element, -2: element A
    std::string ratios;      // "%s" stands for SOLID's full name
    std::string fractions;
    std::string moleFractions;
};

TEST_F(KineticInfoTopics, KindColumnNamesTheTrappingSite)
{
    MakeSolidAPrecipitate();
    solid_->flags |= CVXPhase::FlagVacancyRichCluster;
    const std::string solid = solid_->GetName(0).toStdString();
    const std::vector<KindCase> cases = {
        {"vacancies", -1, "SV\t", "SV\t", "SV\t"},
        {"element", -2, "A\t", "A\t", "A\t"},
        {"dislocations", 1000, "disl\t", "disl\t", "disl\t"},
        {"grain boundaries", 1001, "gb\t", "gb\t", "gb\t"},
        {"subgrain boundaries", 1005, "sgb\t", "sgb\t", "sgb\t"},
        {"first couple/pair", 1050, "cc#0\t", "cp#0\t", "cp#0\t"},
        {"last couple/pair", 1099, "cc#49\t", "cp#49\t", "cp#49\t"},
        {"first precipitate", 1100, solid + "\t", solid + "\t", solid + "\t"},
        {"absent precipitate", 1101, "", "", ""},
        // The mole-fraction section counts 1150 as the 50th precipitate.
        {"cluster form", 1150, solid + "_VRC\t", solid + "_VRC\t", ""},
        {"unknown site code", 1002, "", "", ""},
        {"element index out of range", 999, "", "", ""},
        {"no site", -3, "", "", ""},
    };
    const int n = Gibbs().GetNumElements();
    for (const KindCase& c : cases) {
        liquid_->KinMgr.fsd_traps.clear();
        const int site = c.site == -1 ? va_ : c.site == -2 ? a_ : c.site == -3 ? -1 : c.site;
        AddTrap(b_, site);
        ASSERT_TRUE(Send(60, nullptr, 0)) << c.what;
        std::vector<std::string> rows;
        std::istringstream lines(Message());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("#0, ", 0) == 0) rows.push_back(line);
        ASSERT_EQ(rows.size(), 3u) << c.what;
        EXPECT_EQ(KindColumn(rows[0], n), c.ratios) << c.what;
        EXPECT_EQ(KindColumn(rows[1], n), c.fractions) << c.what;
        EXPECT_EQ(KindColumn(rows[2], n), c.moleFractions) << c.what;
    }
}

// ---- topic 110 ----

TEST_F(KineticInfoTopics, GrowthRateListingRefusesPhasesWithoutKineticRoles)
{
    ASSERT_TRUE(Send(110, "SOLID", 4));
    EXPECT_EQ(Message(), "phase is neither a precipitate nor a matrix phase\n");
    EXPECT_EQ(Gibbs().GrowthDebugSizeClass, 4);

    MakeSolidAPrecipitate();
    const std::string solid = solid_->GetName(0).toStdString();
    ASSERT_TRUE(Send(110, solid.c_str(), 1));
    EXPECT_EQ(Message(), "no kinetic matrix phase defined\n");
    EXPECT_EQ(Gibbs().GrowthDebugSizeClass, 1);
}

TEST_F(KineticInfoTopics, GrowthRateListingHeadsTheChosenSizeClass)
{
    MakeSolidAPrecipitate();
    CVXKineticsMgr& kinetics = solid_->KinMgr;
    kinetics.KineticMatrix = liquid_;
    ASSERT_TRUE(kinetics.InitializeKineticData(5));
    kinetics.next_particle_index = 2;
    const std::string solid = solid_->GetName(0).toStdString();
    const std::string heading = "##### '" + solid + "' #####\nkinetic matrix phase: 'LIQUID'\n";
    constexpr const char* kExceeds = "particle index exceeds valid number of array entries";

    // Classes in use, the one after them and the spare last row are valid.
    const struct
    {
        int index;
        bool valid;
    } cases[] = {{-1, false}, {0, true}, {2, true}, {3, false}, {4, false}, {5, true}, {6, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Send(110, solid.c_str(), c.index)) << c.index;
        EXPECT_EQ(Gibbs().GrowthDebugSizeClass, c.index);
        const std::string line = "array index = " + std::to_string(c.index) + " (valid 2/5)\n";
        EXPECT_EQ(Message(), heading + line + (c.valid ? "" : kExceeds) + "\n") << c.index;
    }

    // A name that matches no phase lists nothing but still chooses the class.
    ASSERT_TRUE(Send(110, "SOLI", 3));
    EXPECT_EQ(Message(), "\n");
    EXPECT_EQ(Gibbs().GrowthDebugSizeClass, 3);
}

// ---- topic 120 ----

class SoluteDragTopic : public KineticInfoTopics
{
protected:
    void SetUp() override
    {
        KineticInfoTopics::SetUp();
        Gibbs().ActivePrecipitationDomain = domain_;
        App().flags |= kSystemLinked;

        domain_->grainGrowthDrivingForce[0] = 2.5e5;
        domain_->recrystallizationDrivingForceParts[0] = 3e6; // dislocations
        domain_->recrystallizationDrivingForceParts[1] = 1e6; // subgrains
        CVXPrecipitationDomain::SoluteDragResult& r = domain_->soluteDragResult;
        r.mobility = 2e-12;
        r.normalizedVelocity = 0.75;
        r.state.element = b_;
        r.state.kappa = 1.5;
        r.state.delta_mu_B_tilde_A4 = -0.25;
        r.state.drag_force = 1e5;
        r.state.velocity = 3e-7;
        r.state.dissipation_Q = 42.0;
        for (int i = 0; i < 5; ++i) r.state.bisection[i] = i + 1;
        r.state.delta_mu_B_tilde1 = 0.125;
        r.state.delta_mu_B_tilde2 = -0.125;
        // The matrix holds B at 0.5: enrichment 0.4, 1 and 3 across the boundary.
        r.state.profile = {0.2, 0.5, 1.5};

        // What an earlier evaluation left; a listing must not show it.
        CVXKineticsMgr& matrix = liquid_->KinMgr;
        matrix.sd_SFG_state.kappa = 99.0;
        matrix.dynamic_solute_drag_mobility = 99.0;
        matrix.sd_SFG_vt = 99.0;
    }

    static std::string Listing(const char* drivingForce)
    {
        return std::string("internal parameters for last SFG solute drag evaluation\n\n"
                           "evaluated element: B\n"
                           "kappa = 1.5\n"
                           "delta_mu_B_tilde(A4) = -0.25\n"
                           "driving force = ") +
               drivingForce +
               "\n"
               "drag force = 100000\n"
               "solute drag mobility = 2e-12\n"
               "velocity normalized = 0.75\n"
               "absolute velocity = 3e-07\n"
               "dissipation Q = 42\n"
               "\n"
               "bisection vars:\n"
               "bisection value1 = 1\n"
               "bisection value4 = 4\n"
               "delta_mu_B_tilde1 = 0.125\n"
               "bisection value2 = 2\n"
               "bisection value5 = 5\n"
               "delta_mu_B_tilde2 = -0.125\n"
               "bisection value3 = 3\n"
               "\nX/X_alpha:\n"
               "0\t0.4\n"
               "1\t1\n"
               "2\t3\n"
               "\n";
    }
};

TEST_F(SoluteDragTopic, ListsAFreshEvaluationAtTheModesDrivingForce)
{
    ASSERT_TRUE(Send(120, nullptr, 0));
    EXPECT_EQ(Message(), Listing("250000"));
    EXPECT_EQ(liquid_->KinMgr.sd_SFG_state.kappa, 1.5);

    // Mode 1: the recrystallisation driving force is the sum of its parts.
    liquid_->KinMgr.sd_SFG_state.kappa = 99.0;
    ASSERT_TRUE(Send(120, nullptr, 1));
    EXPECT_EQ(Message(), Listing("4e+06"));
    EXPECT_EQ(liquid_->KinMgr.sd_SFG_state.kappa, 1.5);
}

TEST_F(SoluteDragTopic, OtherModesAnswerFalseWithoutEvaluating)
{
    for (int mode : {-1, 2, 120}) {
        EXPECT_FALSE(Send(120, nullptr, mode)) << mode;
        EXPECT_EQ(Message(), "") << mode;
        EXPECT_EQ(liquid_->KinMgr.sd_SFG_state.kappa, 99.0) << mode;
        EXPECT_EQ(liquid_->KinMgr.dynamic_solute_drag_mobility, 99.0) << mode;
    }
}

TEST_F(SoluteDragTopic, NeedsALinkedSystemAndAnActiveDomain)
{
    App().flags &= ~kSystemLinked;
    EXPECT_FALSE(Send(120, nullptr, 0));
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(liquid_->KinMgr.sd_SFG_state.kappa, 99.0);

    App().flags |= kSystemLinked;
    Gibbs().ActivePrecipitationDomain = nullptr;
    EXPECT_TRUE(Send(120, nullptr, 0));
    // The text's own line break and the one of the output.
    EXPECT_EQ(Message(), "No active precipitation domain...\n\n");
    // Without a domain the mode is not looked at.
    EXPECT_TRUE(Send(120, nullptr, 2));
    EXPECT_EQ(Message(), "No active precipitation domain...\n\n");
}

TEST_F(SoluteDragTopic, DomainWithoutMatrixPhaseRaisesTheInvalidPhaseError)
{
    domain_->matrixPhase.clear();
    EXPECT_THROW(Send(120, nullptr, 0), common::exc::InvalidObjectException);
    EXPECT_EQ(Message(), "");
}

} // namespace
