// Ordered phases with vacancies on their substitutional sublattices (B2 with
// its disordered part A2): the energy against a sum of the parameters by
// hand, the ordered phase at equal sublattices against the disordered phase,
// and equilibria against a brute-force minimum over the site fractions.
// Every converged equilibrium is also checked for G_m = sum x_i mu_i in each
// stable phase, the mass balance and the driving forces of absent phases.
#include "../gibbs/gibbs_fixture.h"
#include "database/ThermFktRange.h"
#include "equilibrium_conditions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

constexpr double kR = kThermFktGasConstant;

QString FixturePath() { return QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/equilibrium/fixtures/vacancy_b2.tdb"; }

double XlnX(double x) { return x > 0.0 ? x * std::log(x) : 0.0; }

// The searches below keep the vacancy fraction of a sublattice at most
// 10^kMostVacancies. Per mole of atoms the ideal entropy of a lattice that
// empties diverges like R T ln(1 - y(VA)), so every such model falls without
// bound towards the empty lattice; the minimum that describes a solid is the
// one at few vacancies.
constexpr double kMostVacancies = -1.0;

class OrderedVacancies : public GibbsTest
{
protected:
    bool ReadDupin()
    {
        const auto dir = vx::test::testDataSubDir("databases");
        if (!dir) return false;
        return Read(QString::fromStdString(*dir) + "/alni_dupin_2001.tdb", {"VA", "AL", "NI"}, "NI");
    }
    CVXPhase& Phase(const char* name)
    {
        CVXPhase* p = Gibbs().GetPhaseHandleByName(name, true).unchecked();
        EXPECT_TRUE(p) << name;
        return *p;
    }
    int El(const char* name) { return Gibbs().GetElementIndex(name); }

    // Site fractions of the three-constituent substitutional sublattices
    // (metal 1, metal 2, VA in the order of the constituent lists); the
    // further sublattices hold VA alone.
    static void SetSublattices(CVXPhase& p, const std::vector<std::array<double, 3>>& rows)
    {
        for (size_t s = 0; s < rows.size(); ++s)
            for (int k = 0; k < 3; ++k) p.y(static_cast<int>(s), k) = rows[s][static_cast<size_t>(k)];
    }

    void OnlyPhase(const char* name)
    {
        for (CVXPhase* p : Phases()) Gibbs().SetPhaseFlags(p, CVXPhase::FlagSuspended, p->GetName() == name ? 0 : 1);
    }

    bool Equilibrium(const char* element, double x, double T)
    {
        CVXGibbs& g = Gibbs();
        if (!g.SetTotalAmountOfElementByName(element, x, false, 1)) return false;
        g.SetTemperature(T, true);
        g.SetAllStartValues(0);
        return g.CalcEquilibrium(1, 0x10000) <= 0;
    }

    std::set<std::string> CheckEquilibriumConditions()
    {
        return vx::test::CheckEquilibriumConditions(Gibbs(), true);
    }

    // Brute force: the lowest molar Gibbs energy of an ordered phase
    // (A,B,VA)(A,B,VA)(VA) of equal substitutional sites at the mole fraction
    // xB of the second metal (the second constituent), over a grid of (y(0,B), y(0,VA), y(1,VA)) and a
    // pattern search from its best point. The phase's fractions are put back.
    static double LowestEnergy(CVXPhase& p, double xB)
    {
        p.SaveSiteFractions();
        const auto energy = [&](double b0, double lv0, double lv1) {
            const double v0 = std::pow(10.0, lv0), v1 = std::pow(10.0, lv1);
            // x_B = (b0 + b1) / (2 - v0 - v1)
            const double b1 = xB * (2.0 - v0 - v1) - b0;
            const double a0 = 1.0 - b0 - v0, a1 = 1.0 - b1 - v1;
            if (b0 <= 0.0 || b1 <= 0.0 || a0 <= 0.0 || a1 <= 0.0) return HUGE_VAL;
            SetSublattices(p, {{a0, b0, v0}, {a1, b1, v1}});
            p.CalcGibbsEnergy(0);
            return p.gm;
        };
        std::array<double, 3> best{0.5, -6.0, -6.0};
        double gBest = HUGE_VAL;
        for (int i = 1; i < 80; ++i)
            for (double lv0 = -9.0; lv0 <= -1.0; lv0 += 1.0)
                for (double lv1 = -9.0; lv1 <= -1.0; lv1 += 1.0) {
                    const double b0 = i / 80.0;
                    const double e = energy(b0, lv0, lv1);
                    if (e < gBest) {
                        gBest = e;
                        best = {b0, lv0, lv1};
                    }
                }
        std::array<double, 3> step{6e-3, 0.5, 0.5};
        while (step[0] > 1e-13) {
            bool moved = false;
            for (size_t d = 0; d < 3; ++d)
                for (double sign : {-1.0, 1.0}) {
                    std::array<double, 3> trial = best;
                    trial[d] += sign * step[d];
                    if (trial[1] > kMostVacancies || trial[2] > kMostVacancies) continue;
                    const double e = energy(trial[0], trial[1], trial[2]);
                    if (e < gBest) {
                        gBest = e;
                        best = trial;
                        moved = true;
                    }
                }
            if (!moved)
                for (double& s : step) s *= 0.5;
        }
        p.RestoreSiteFractions();
        p.CalcGibbsEnergy(2);
        return gBest;
    }
    // Brute force for a phase (A,B,VA)(VA...) of one substitutional
    // sublattice: at the mole fraction xB the vacancy fraction is the only
    // freedom; a scan of its logarithm and a bisection of the step.
    static double LowestDisorderedEnergy(CVXPhase& p, double xB)
    {
        p.SaveSiteFractions();
        const auto energy = [&](double lv) {
            const double v = std::pow(10.0, lv);
            SetSublattices(p, {{(1.0 - xB) * (1.0 - v), xB * (1.0 - v), v}});
            p.CalcGibbsEnergy(0);
            return p.gm;
        };
        double best = -6.0;
        double gBest = HUGE_VAL;
        for (double lv = -14.0; lv <= kMostVacancies; lv += 0.01)
            if (const double e = energy(lv); e < gBest) {
                gBest = e;
                best = lv;
            }
        for (double step = 0.005; step > 1e-12; step *= 0.5)
            for (double trial : {best - step, best + step})
                if (const double e = trial <= kMostVacancies ? energy(trial) : HUGE_VAL; e < gBest) {
                    gBest = e;
                    best = trial;
                }
        p.RestoreSiteFractions();
        p.CalcGibbsEnergy(2);
        return gBest;
    }
};

// G_f = G_A2(Ydis) + G_B2(y) - G_B2(Ydis) + R T sum_s a_s y ln y per formula
// unit, divided by N = sum_s a_s (1 - y(s,VA)); Ydis = (y0 + y1) / 2.
TEST_F(OrderedVacancies, EnergyIsTheSumOfItsParametersByHand)
{
    ASSERT_TRUE(Read(FixturePath(), {"VA", "A", "B"}, "A")) << printed_.All();
    CVXPhase& b2 = Phase("B2");
    const double gA2[3] = {-30000.0, -35000.0, 0.0};                            // A, B, VA
    const double lA2[3][3] = {{0, -40000.0, 60000.0}, {-40000.0, 0, 70000.0}, {60000.0, 70000.0, 0}};
    const double gB2[3][3] = {{0, -12000.0, 4000.0}, {-12000.0, 0, 5000.0}, {4000.0, 5000.0, 0}};

    struct Point
    {
        std::array<double, 3> y0, y1;
        double T;
    };
    for (const Point& pt : {Point{{0.7, 0.25, 0.05}, {0.1, 0.8, 0.1}, 800.0},
                            Point{{0.02, 0.9, 0.08}, {0.6, 0.39, 0.01}, 1500.0},
                            Point{{0.3, 0.3, 0.4}, {0.3, 0.3, 0.4}, 1200.0}}) {
        Gibbs().SetTemperature(pt.T, true);
        SetSublattices(b2, {pt.y0, pt.y1});
        b2.CalcGibbsEnergy(2);

        double ydis[3];
        for (int i = 0; i < 3; ++i) ydis[i] = 0.5 * (pt.y0[i] + pt.y1[i]);
        double disordered = 0.0;
        for (int i = 0; i < 3; ++i) {
            disordered += ydis[i] * gA2[i] + kR * pt.T * XlnX(ydis[i]);
            for (int j = i + 1; j < 3; ++j) disordered += ydis[i] * ydis[j] * lA2[i][j];
        }
        double ordered = 0.0, orderedAtDisorder = 0.0, entropy = 0.0;
        for (int i = 0; i < 3; ++i) {
            entropy += 0.5 * (XlnX(pt.y0[i]) + XlnX(pt.y1[i]));
            for (int j = 0; j < 3; ++j) {
                ordered += pt.y0[i] * pt.y1[j] * gB2[i][j];
                orderedAtDisorder += ydis[i] * ydis[j] * gB2[i][j];
            }
        }
        const double N = 1.0 - ydis[2];
        // The entropy terms above: R T sum_s a_s y ln y stays; the disordered
        // part's R T Ydis ln Ydis is already in `disordered` and is removed
        // again with the ordered entropy at the disordered state.
        const double gmByHand = (disordered - kR * pt.T * (XlnX(ydis[0]) + XlnX(ydis[1]) + XlnX(ydis[2])) + ordered -
                                 orderedAtDisorder + kR * pt.T * entropy) /
                                N;
        EXPECT_NEAR(b2.gm, gmByHand, 1e-9 * std::fabs(gmByHand)) << pt.T;
        EXPECT_NEAR(b2.x[El("B")], ydis[1] / N, 1e-14);
        EXPECT_NEAR(b2.x[El("A")], ydis[0] / N, 1e-14);
        EXPECT_NEAR(b2.InvRealSites, 1.0 / N, 1e-14);
    }
}

// The energy of an end member on the tangent plane of G_f = N G_m at the
// current site fractions, G_f + sum_j dG_f/dy_j (e_j - y_j), against the same
// plane from central differences of N G_m. With vacancies N varies, and an
// end member of N_e atoms takes N_e G_m, not N G_m.
TEST_F(OrderedVacancies, EndMemberEnergiesLieOnTheTangentPlane)
{
    ASSERT_TRUE(Read(FixturePath(), {"VA", "A", "B"}, "A")) << printed_.All();
    Gibbs().SetTemperature(1100.0, true);
    CVXPhase& b2 = Phase("B2");
    const std::vector<std::array<double, 3>> y{{0.6, 0.3, 0.1}, {0.2, 0.75, 0.05}, {0.0, 0.0, 1.0}};
    ASSERT_EQ(b2.SetupEndMemberSystem(), 1);
    const int rows = b2.EndMembers.Rows();
    ASSERT_GE(rows, 2);

    const auto formulaEnergy = [&](const std::vector<std::array<double, 3>>& at) {
        SetSublattices(b2, {at[0], at[1]});
        b2.CalcGibbsEnergy(0);
        return b2.gm / b2.InvRealSites;
    };
    const double Gf = formulaEnergy(y);
    constexpr double h = 1e-6;
    for (int row = 0; row < rows; ++row) {
        double plane = Gf;
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 3; ++k) {
                auto up = y, down = y;
                up[static_cast<size_t>(s)][static_cast<size_t>(k)] += h;
                down[static_cast<size_t>(s)][static_cast<size_t>(k)] -= h;
                const double dG = (formulaEnergy(up) - formulaEnergy(down)) / (2.0 * h);
                const double e = b2.EndMembers(row, s) == b2.VariableIndex(s, k) ? 1.0 : 0.0;
                plane += dG * (e - y[static_cast<size_t>(s)][static_cast<size_t>(k)]);
            }
        SetSublattices(b2, {y[0], y[1]});
        b2.CalcGibbsEnergy(2);
        double energy = 0.0;
        ASSERT_EQ(b2.GetEndMemberEnergy(row, energy), 1);
        EXPECT_NEAR(energy, plane, 1e-5 * std::fabs(plane)) << row;
    }
}

// The ordered phase with equal substitutional sublattices is its disordered
// part: energy, entropy and mole fractions over a grid of compositions
// (vacancies included) and temperatures.
TEST_F(OrderedVacancies, EqualSublatticesGiveTheDisorderedEnergyOnAGrid)
{
    struct Case
    {
        const char* ordered;
        const char* disordered;
        bool dupin;
    };
    const bool haveDupin = vx::test::testDataSubDir("databases").has_value();
    for (const Case& c : {Case{"B2", "A2", false}, Case{"BCC_B2", "BCC_A2", true}}) {
        SCOPED_TRACE(c.ordered);
        if (c.dupin && !haveDupin) {
            std::printf("%s\n", vx::test::missingTestDataMessage("databases").c_str());
            continue;
        }
        App().ResetKernel();
        ASSERT_TRUE(c.dupin ? ReadDupin() : Read(FixturePath(), {"VA", "A", "B"}, "A")) << printed_.All();
        CVXPhase& ordered = Phase(c.ordered);
        CVXPhase& disordered = Phase(c.disordered);
        ASSERT_EQ(ordered.NumMergedSublattices, 2);
        for (double T : {300.0, 900.0, 1500.0, 2200.0}) {
            Gibbs().SetTemperature(T, true);
            for (double x : {0.02, 0.2, 0.4798, 0.65, 0.97})
                for (double va : {0.0, 1e-6, 0.01, 0.3}) {
                    const std::array<double, 3> row{(1.0 - x) * (1.0 - va), x * (1.0 - va), va};
                    SetSublattices(ordered, {row, row});
                    SetSublattices(disordered, {row});
                    ordered.CalcGibbsEnergy(2);
                    disordered.CalcGibbsEnergy(2);
                    const double scale = std::max(1.0, std::fabs(disordered.gm));
                    EXPECT_NEAR(ordered.gm, disordered.gm, 1e-9 * scale) << T << " " << x << " " << va;
                    EXPECT_NEAR(ordered.sconf, disordered.sconf, 1e-9 * std::max(1.0, std::fabs(disordered.sconf)));
                    for (int i = 0; i < Gibbs().GetNumElements(); ++i)
                        EXPECT_NEAR(ordered.x[i], disordered.x[i], 1e-14) << i;
                }
        }
    }
}

// B2 (or A2) alone at a fixed composition: the equilibrium is the lowest
// energy over all site fractions. Started with a third of vacancies, the run
// used to end on the stationary point of a nearly empty lattice; started
// disordered, B2 stayed on that saddle where ordering lowers the energy.
TEST_F(OrderedVacancies, PhaseAloneReachesTheLowestEnergy)
{
    struct Case
    {
        const char* phase;
        const char* element; // whose content is given
        double x;
        double secondMetal; // mole fraction of the second constituent
        double T;
        bool dupin;
        bool ordered; // two substitutional sublattices, else one
    };
    for (const Case& c : {Case{"B2", "B", 0.45, 0.45, 1000.0, false, true}, Case{"B2", "B", 0.3, 0.3, 2500.0, false, true},
                          Case{"A2", "B", 0.3, 0.3, 2500.0, false, false},
                          Case{"BCC_B2", "AL", 0.4798, 0.5202, 1804.0, true, true},
                          Case{"BCC_A2", "AL", 0.4798, 0.5202, 1804.0, true, false}}) {
        SCOPED_TRACE(std::string(c.phase) + " " + std::to_string(c.T));
        App().ResetKernel();
        if (c.dupin) {
            if (!ReadDupin()) {
                std::printf("%s\n", vx::test::missingTestDataMessage("databases").c_str());
                continue;
            }
        } else {
            ASSERT_TRUE(Read(FixturePath(), {"VA", "A", "B"}, "A")) << printed_.All();
        }
        OnlyPhase(c.phase);
        ASSERT_TRUE(Equilibrium(c.element, c.x, c.T)) << printed_.All();
        EXPECT_EQ(CheckEquilibriumConditions(), std::set<std::string>{c.phase});
        CVXPhase& p = Phase(c.phase);
        const double lowest = c.ordered ? LowestEnergy(p, c.secondMetal) : LowestDisorderedEnergy(p, c.secondMetal);
        EXPECT_NEAR(p.gm, lowest, 1e-3) << "site fractions " << p.y(0, 0) << " " << p.y(0, 1) << " " << p.y(0, 2)
                                        << " / " << p.y(1, 0) << " " << p.y(1, 1) << " " << p.y(1, 2);
        EXPECT_NEAR(p.x[El(c.element)], c.x, 1e-10);
    }
}

// Al-Ni with every phase: the B2 phase takes part where it is stable (Ni-rich
// side at 300 K next to AL3NI5, Al-rich side at 1600 K next to the liquid).
TEST_F(OrderedVacancies, AlNiEquilibriaWithAllPhasesObeyTheConditions)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    struct Case
    {
        double x, T;
        std::set<std::string> stable;
    };
    for (const Case& c : {Case{0.4, 300.0, {"AL3NI5", "BCC_B2"}}, Case{0.65, 1600.0, {"BCC_B2", "LIQUID"}},
                          Case{0.4798, 1804.0, {"BCC_B2"}}}) {
        SCOPED_TRACE(c.T);
        App().ResetKernel();
        ASSERT_TRUE(ReadDupin()) << printed_.All();
        ASSERT_TRUE(Equilibrium("AL", c.x, c.T)) << printed_.All();
        EXPECT_EQ(CheckEquilibriumConditions(), c.stable);
        EXPECT_EQ(printed_.In(vx::io::CalcError), "");
    }
}

} // namespace
