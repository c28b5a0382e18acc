// Equilibria of assessed binary databases inside their two-phase fields:
// only the physics is checked (balances, equal potentials, driving forces),
// no reference numbers.
#include "../gibbs/gibbs_fixture.h"

#include <cmath>
#include <set>
#include <string>

namespace {

using vx::test::GibbsTest;

struct TwoPhasePoint
{
    const char* database;
    const char* element1; // the reference element
    const char* element2;
    double content2; // mole fraction of element2
    double T;        // K
    std::set<std::string> stable;
};

// Pb-Sn: Pb melts at 600.6 K, the eutectic lies at 456 K; Ag-Cu: Ag melts at
// 1235 K, the eutectic lies at 1052 K near x_Cu = 0.6.
const TwoPhasePoint kPoints[] = {
    {"pbsn.tdb", "PB", "SN", 0.2, 550.0, {"LIQUID", "FCC_A1"}},
    {"pbsn.tdb", "PB", "SN", 0.5, 400.0, {"FCC_A1", "BCT_A5"}},
    // BCT_A5 has a miscibility gap: judged from its lead-rich side it looks
    // unstable, and a metastable LIQUID + FCC_A1 would be taken.
    {"pbsn.tdb", "PB", "SN", 0.6, 430.0, {"FCC_A1", "BCT_A5"}},
    {"agcu.TDB", "AG", "CU", 0.15, 1150.0, {"LIQUID", "FCC_A1"}},
};

class DatabaseEquilibrium : public GibbsTest, public ::testing::WithParamInterface<TwoPhasePoint>
{
};

TEST_P(DatabaseEquilibrium, TwoPhasePointObeysTheEquilibriumConditions)
{
    VX_REQUIRE_TESTDATA(databases, "databases");
    const TwoPhasePoint& p = GetParam();
    const QString path = QString::fromStdString(databases) + "/" + p.database;
    ASSERT_TRUE(Read(path, {"VA", p.element1, p.element2}, p.element1)) << printed_.All();
    CVXGibbs& g = Gibbs();
    ASSERT_TRUE(g.SetTotalAmountOfElementByName(p.element2, p.content2, false, 1));
    g.SetTemperature(p.T, true);
    g.SetAllStartValues(0);
    ASSERT_LE(g.CalcEquilibrium(1, 0x10000), 0) << printed_.All();

    const int n = g.Elements.GetSize();
    std::set<std::string> stable;
    double amounts = 0.0;
    std::vector<double> balance(static_cast<size_t>(n), 0.0);
    for (CVXPhase* phase : Phases()) {
        if (phase->flags & CVXPhase::FlagSuspended) continue;
        amounts += phase->f;
        const bool present = (phase->flags & CVXPhase::FlagActive) && phase->f > 0.0;
        const double drivingForce = [&] {
            if (!present) phase->SetSFWithMaxDrivingForce(0);
            phase->UpdateChemicalPotentials();
            return g.GetDrivingForce(phase, nullptr, true);
        }();
        // Energies are of the size RT ~ 1e4 J/mol: a stable phase touches the
        // common tangent, every other phase lies above it.
        if (present) {
            stable.insert(phase->GetName().toStdString());
            EXPECT_NEAR(drivingForce, 0.0, 1e-5) << phase->GetName().toStdString();
            for (int i = 0; i < n; ++i) {
                if (i == g.VacancyIndex) continue;
                balance[static_cast<size_t>(i)] += phase->f * phase->x[i];
                const double mu = g.SystemChemicalPotentials[i];
                EXPECT_NEAR(phase->GetChemicalPotential(i), mu, 1e-6 * std::fabs(mu) + 1e-6)
                    << phase->GetName().toStdString() << " " << g.Elements[i].Name;
            }
        } else {
            EXPECT_LT(drivingForce, 0.0) << phase->GetName().toStdString();
        }
    }
    EXPECT_EQ(stable, p.stable);
    EXPECT_NEAR(amounts, 1.0, 1e-12);
    for (int i = 0; i < n; ++i)
        if (i != g.VacancyIndex) EXPECT_NEAR(balance[static_cast<size_t>(i)], g.Elements[i].MoleFraction, 1e-9) << i;

    // Started from every phase but the first one alone, the run reaches the
    // same minimum of the total Gibbs energy.
    const double G = g.SystemGibbsEnergy;
    for (CVXPhase* start : Phases()) {
        if (start == Phases().front()) continue;
        SCOPED_TRACE(start->GetName().toStdString());
        ExpectSameMinimumFrom(*start, G);
    }
}

INSTANTIATE_TEST_SUITE_P(Binaries, DatabaseEquilibrium, ::testing::ValuesIn(kPoints),
                         [](const ::testing::TestParamInfo<TwoPhasePoint>& info) {
                             std::string name = std::string(info.param.element1) + info.param.element2 + "_" +
                                                std::to_string(static_cast<int>(info.param.T)) + "K";
                             return name;
                         });

} // namespace
