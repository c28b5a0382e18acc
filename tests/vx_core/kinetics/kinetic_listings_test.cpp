// Kinetic information listings of a precipitate: texts, row counts, the
// restored correction switches and the physics of the listed values.
#include "../gibbs/gibbs_fixture.h"

#include "kinetics/CVXKineticAccelerator.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include <QStringList>

#include <cmath>
#include <numbers>

namespace vx::test {
namespace {

constexpr double kAvogadro = 6.02214199e23;

// A precipitate of a matrix phase in a domain, outside any phase list: the
// listings read only the phase, its kinetics manager and the system.
class KineticListingsTest : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        Gibbs().Temperature = 1000.0;
        Gibbs().TemperatureOffset = 0.0;
        // The phases stand outside the system's list: they are handed the
        // temperature themselves.
        for (CVXPhase* phase : {&matrix_, &precipitate_}) phase->SetTemperaturePressure(1000.0, Gibbs().Pressure, 2);
        std::strcpy(matrix_.BaseName, "FCC_A1");
        std::strcpy(precipitate_.BaseName, "CEMENTITE");
        precipitate_.Kind = CVXPhase::KindPrecipitate;
        precipitate_.PrecipitateNumber = 0;
        domain_.Name = "austenite";
        domain_.matrixPhase = &matrix_;
        CVXKineticsMgr& kin = precipitate_.KinMgr;
        kin.PrecDomain = &domain_;
        kin.alias = "cem";
        kin.isPrecipitate = true;
        kin.precipitateMolarVolume = 1e-5;
        kin.nucleationDrivingForce = 5000.0;
        kin.criticalRadius = 8e-10;
        kin.storedValues.radiusDrivingForce = 5000.0;
        kin.storedValues.radiusInterfaceEnergy = 0.2;
        kin.storedValues.effectiveInterfaceEnergy = 0.3;
        kin.storedValues.sizeFactor = 0.8;
        kin.storedValues.volumeFactor = 0.6;
        kin.storedValues.volumeCorrection = 0.9;
        kin.storedValues.diffuseInterfaceFactor = 0.7;
    }

    static std::vector<std::string> Lines(const CVXString& text)
    {
        std::vector<std::string> lines;
        for (const QString& line : QString::fromLatin1(text.GetString()).split(QLatin1Char('\n')))
            lines.push_back(line.toStdString());
        return lines;
    }
    // The rows of the table that follows the line `header`.
    static std::vector<QStringList> Rows(const CVXString& text, const std::string& header)
    {
        std::vector<QStringList> rows;
        const std::vector<std::string> lines = Lines(text);
        auto at = std::find(lines.begin(), lines.end(), header);
        if (at == lines.end()) return rows;
        for (++at; at != lines.end() && !at->empty(); ++at)
            if (at->rfind("###", 0) != 0) rows.push_back(QString::fromStdString(*at).split(QLatin1Char('\t')));
        return rows;
    }

    CVXPhase matrix_{&Gibbs()};
    CVXPhase precipitate_{&Gibbs()};
    CVXPrecipitationDomain domain_{&Gibbs()};
};

const char* kEnergyColumns = "radius\tn\tdfm(r)\tcie(r)\tdelta_G\tdelta_G_het\twith di\tdi+ie\tdi+ie-het\tdi+ie+ve\t"
                             "di+ie+ve-het\talpha\tbeta\tf(beta)";

TEST_F(KineticListingsTest, NucleationEnergyHeadAndTable)
{
    // H = GM - T dGM/dT at 1000 K: -50000 + 40000 and -60000 + 45000.
    precipitate_.gm = -50000.0;
    precipitate_.NumUnknowns = precipitate_.NumConstituents = 1;
    precipitate_.dgm.SetSize(2);
    precipitate_.dgm[1] = -40.0;
    matrix_.gm = -60000.0;
    matrix_.NumUnknowns = matrix_.NumConstituents = 0;
    matrix_.dgm.SetSize(1);
    matrix_.dgm[0] = -45.0;

    CVXString out = "replaced";
    precipitate_.ListNucleationEnergy(out, 0);
    const std::string text = out.GetString();
    const std::string head = "\n############ nucleation energy information #################\n\n"
                             "phase name: CEMENTITE_P0 (alias = cem)\n"
                             "planar interfacial energy type:   auto\n"
                             "planar interfacial energy value:  0.3\n"
                             "use interface energy size correction  : no (model from 2008)\n"
                             "use interface energy volume correction: no\n"
                             "use diffuse interface correction      : no\n"
                             "enthalpy difference prec-matrix: -10000 - -15000 = 5000 J/mol\n"
                             "driving force                  : 5000 J/mol\n"
                             "r_crit                         : 8e-10 m\n"
                             "\n\n############ radius dependent nucleation energy #################\n\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    const std::string rest = text.substr(head.size());
    EXPECT_EQ(rest.substr(0, rest.find('\n', std::strlen(kEnergyColumns) + 1) + 1),
              std::string(kEnergyColumns) +
                  "\n### lines above are outside validity range and are displayed for information only ! ###\n")
        << "the first row has exactly the radius of one unit";

    const std::vector<QStringList> rows = Rows(out, kEnergyColumns);
    ASSERT_EQ(rows.size(), 69u) << "30 rows up to n = 30, then 39 rows growing by half";
    std::vector<int> sizes;
    for (const QStringList& row : rows) sizes.push_back(row[1].toInt());
    EXPECT_EQ(sizes[29], 30);
    EXPECT_EQ(sizes[30], 45);
    EXPECT_EQ(sizes[31], 67);
    EXPECT_LE(sizes.back(), 250000000);
    EXPECT_GT(sizes.back() * 1.5, 2.5e8);

    // Classical nucleation: dG(r) = 4 pi r^2 gamma - 4/3 pi r^3 dfm / Vm for
    // a cluster of n units of volume Vm / N_A.
    const double omega = 1e-5 / kAvogadro;
    for (size_t i : {size_t{0}, size_t{29}, size_t{50}}) {
        const double n = rows[i][1].toDouble();
        const double r = std::cbrt(3.0 / (4.0 * std::numbers::pi) * omega * n);
        const double dG = 4.0 * std::numbers::pi * r * r * 0.2 - 4.0 / 3.0 * std::numbers::pi * r * r * r * 5000.0 / 1e-5;
        SCOPED_TRACE(n);
        EXPECT_NEAR(rows[i][0].toDouble(), r, 1e-4 * r);
        EXPECT_NEAR(rows[i][4].toDouble(), dG, 1e-4 * std::fabs(dG));
        // Diffuse interface multiplies the surface term by 0.7; the size
        // correction is off for the phase, so "di+ie" equals "with di".
        const double di = 0.7 * 4.0 * std::numbers::pi * r * r * 0.2 - 4.0 / 3.0 * std::numbers::pi * r * r * r * 5000.0 / 1e-5;
        EXPECT_NEAR(rows[i][6].toDouble(), di, 1e-4 * std::fabs(di));
        EXPECT_EQ(rows[i][7], rows[i][6]);
        // The correction factors are listed with the corrections forced on.
        EXPECT_EQ(rows[i][11].toDouble(), 0.8);
        EXPECT_EQ(rows[i][12].toDouble(), 0.6);
        EXPECT_EQ(rows[i][13].toDouble(), 0.9);
    }
}

class CorrectionSwitchTest : public KineticListingsTest, public ::testing::WithParamInterface<std::pair<int, int>>
{
};

TEST_P(CorrectionSwitchTest, SwitchesAreRestoredAsZeroOrOne)
{
    const auto [size, volume] = GetParam();
    CVXKineticsMgr& kin = precipitate_.KinMgr;
    kin.interfaceEnergySizeCorrection = size;
    kin.interfaceEnergyVolumeCorrection = volume;
    CVXString out;
    precipitate_.ListNucleationEnergy(out, 0);
    EXPECT_EQ(kin.interfaceEnergySizeCorrection, size ? 1 : 0);
    EXPECT_EQ(kin.interfaceEnergyVolumeCorrection, volume ? 1 : 0);
    EXPECT_NE(std::string(out.GetString()).find(volume ? "(model from 2017)" : "(model from 2008)"), std::string::npos);
    // Inside dG(r) the phase's own switches count: with the size correction
    // on, "di+ie" differs from "with di".
    const std::vector<QStringList> rows = Rows(out, kEnergyColumns);
    ASSERT_EQ(rows.size(), 69u);
    EXPECT_EQ(rows[40][7] != rows[40][6], size != 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, CorrectionSwitchTest,
                         ::testing::Values(std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{5, 7}));

TEST_F(KineticListingsTest, NoticesEndTheNucleationListings)
{
    using Listing = void (CVXPhase::*)(CVXString&, int);
    struct Case
    {
        Listing listing;
        const char* title;
    };
    const Case cases[] = {
        {&CVXPhase::ListNucleationEnergy, "\n############ nucleation energy information #################\n\n"},
        {&CVXPhase::ListEquilibriumClusterDistribution,
         "\n############ equilibrium cluster distribution information #################\n\n"},
        {&CVXPhase::ListKineticallyConstrainedNucleation,
         "\n############ kinetically constrained nucleation information #################\n\n"},
    };
    const std::string name = "phase name: CEMENTITE_P0 (alias = cem)\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CVXString out = "old text";
        precipitate_.KinMgr.nucleationModel = 1;
        (precipitate_.*c.listing)(out, 0);
        EXPECT_EQ(std::string(out.GetString()),
                  c.title + name + "\n*** error *** nucleation information only available for classical nucleation theory.\n");
        precipitate_.KinMgr.PrecDomain = nullptr;
        (precipitate_.*c.listing)(out, 0);
        EXPECT_EQ(std::string(out.GetString()), c.title + name + "\n*** error *** no precipitation domain defined.\n");
        precipitate_.KinMgr.PrecDomain = &domain_;
        precipitate_.KinMgr.nucleationModel = 2;
    }
}

TEST_F(KineticListingsTest, EquilibriumClusterDistributionStopsAtTheFirstEmptySize)
{
    CVXKineticsMgr& kin = precipitate_.KinMgr;
    kin.storedValues.clusterNucleationRate = 1.5e20;
    kin.storedValues.N_star = 2e10;
    kin.storedValues.n_star_dot = 7.5e9;
    kin.clusterRadius = {1e-10, 2e-10, 3e-10, 4e-10};
    kin.clusterNumber = {0.0, 5.0, 6.0, 7.0};
    CVXString out;
    precipitate_.ListEquilibriumClusterDistribution(out, 0);
    const std::string tail = "current T:  1000 K (726.85 C)\n"
                             "critical radius:  8e-10\n"
                             "nucleation rate ecd:  1.5e+20\n    (N_star = 2e+10, n_star_dot = 7.5e+09)\n"
                             "\n\n############ equilibrium cluster distribution #################\n\n"
                             "size\tr\tN\n";
    const std::string text = out.GetString();
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << "an empty first size gives no rows";

    kin.clusterNumber = {3.0, 2.0, 0.0, 7.0};
    precipitate_.ListEquilibriumClusterDistribution(out, 0);
    const std::string rows = "size\tr\tN\n1\t1.0000e-10\t3.0000e+00\n2\t2.0000e-10\t2.0000e+00\n";
    const std::string again = out.GetString();
    EXPECT_EQ(again.substr(again.size() - rows.size()), rows);
}

TEST_F(KineticListingsTest, KineticallyConstrainedNucleation)
{
    ASSERT_TRUE(Read(QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/gibbs/fixtures/fe_c_sets.tdb"));
    const int c = Gibbs().GetElementIndex("C");
    const int fe = Gibbs().GetElementIndex("FE");
    ASSERT_GE(c, 0);
    ASSERT_GE(fe, 0);
    Gibbs().Temperature = 1000.0;
    Gibbs().Elements[c].MoleFraction = 0.01;
    Gibbs().Elements[fe].MoleFraction = 0.99;
    precipitate_.ElementStatus.SetSize(Gibbs().GetNumElements());
    precipitate_.ElementStatus[c] = 2;
    precipitate_.ElementStatus[fe] = 1;
    matrix_.x.SetSize(Gibbs().GetNumElements());
    matrix_.x[c] = 0.25;
    matrix_.x[fe] = 0.0; // k = 0: P = exp(-f)
    precipitate_.Parent = &matrix_;
    CVXKineticsMgr& kin = precipitate_.KinMgr;
    kin.criticalRadius = 1e-11; // n_crit far below one unit
    kin.storedValues.kcn = {4.0, 3.0, 2.0};

    CVXString out;
    precipitate_.ListKineticallyConstrainedNucleation(out, 0);
    const std::string text = out.GetString();

    // Independent evaluation for carbon: C_B = X0 N_A / Vm, f = 4/3 pi R~^3 C_B,
    // k = X_p / X0, alpha = 1 - k + k ln k, P = exp(-f alpha) / sqrt(2 pi f k).
    const double rTilde = 1.5e-11;
    const double cB = 0.01 * kAvogadro / 1e-5;
    const double f = 4.0 / 3.0 * std::numbers::pi * std::pow(rTilde, 3) * cB;
    const double k = 25.0;
    const double alpha = 1.0 - k + k * std::log(k);
    const double P = std::exp(-f * alpha) / std::sqrt(2.0 * std::numbers::pi * f * k);
    char line[256];
    std::snprintf(line, sizeof line, "   C: X0=%.2e, X_p=%.2e, C_B=%.2e, k=%4g, alpha=%4g, P=%.2e, Np_v=%.2e\n", 0.01, 0.25,
                  cB, k, alpha, P, cB / f * P);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    const double fFe = 4.0 / 3.0 * std::numbers::pi * std::pow(rTilde, 3) * 0.99 * kAvogadro / 1e-5;
    std::snprintf(line, sizeof line, "   FE: X0=%.2e, X_p=%.2e, C_B=%.2e, k=%4g, alpha=%4g, P=%.2e, Np_v=%.2e\n", 0.99, 0.0,
                  0.99 * kAvogadro / 1e-5, 0.0, 0.0, std::exp(-fFe), 0.99 * kAvogadro / 1e-5 / fFe * std::exp(-fFe));
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find("   VA:"), std::string::npos) << "only constituents of the phase are listed";

    EXPECT_NE(text.find("accumulated Np_v(n_crit) :  0\n"), std::string::npos) << "sizes below one unit give 0";
    const std::vector<QStringList> rows = Rows(out, "phi\tR\tNp_v");
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows[0][2].toDouble(), 4.0);
    EXPECT_EQ(rows[2][2].toDouble(), 2.0);
    EXPECT_EQ(rows[3][2].toDouble(), 0.0);
    // R = (i Omega / (4/3 pi))^(1/3): the sphere of i units.
    const double omega = 1e-5 / kAvogadro;
    EXPECT_NEAR(rows[99][1].toDouble(), std::cbrt(100 * omega * 3.0 / (4.0 * std::numbers::pi)), 1e-4 * 1e-9);
}

TEST_F(KineticListingsTest, AcceleratorListing)
{
    CVXString out = "old";
    matrix_.ListKineticAccelerator(out, 0);
    EXPECT_STREQ(out.GetString(), "invalid phase ...");

    Gibbs().KineticAccelerator = std::make_unique<CVXKineticAccelerator>();
    precipitate_.KinMgr.acceleratorElements = {};
    precipitate_.ListKineticAccelerator(out, 0);
    const std::string head = "\n############ kinetic accelerator information #################\n\n"
                             "phase name: CEMENTITE_P0 (alias = cem)\n"
                             "currently used number of records 0/0\n"
                             "\n\n############ last stored accelerator information #################\n\n"
                             "its/type/ind/loop\tthis_delta_t\tglobal_max_dt\ttotal_t\tmax_dt_string\tgrad/af(r)\n";
    EXPECT_EQ(std::string(out.GetString()), head) << "no records: the listing ends after the column line";

    // Elements name the per-element columns.
    ASSERT_TRUE(Read(QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/gibbs/fixtures/fe_c_sets.tdb"));
    ASSERT_TRUE(Gibbs().KineticAccelerator);
    Gibbs().KineticAccelerator->records = {{3, 1e-2, 10.0, 1}, {4, 2e-2, 20.0, 2}};
    const CVXPhaseKineticAcceleratorRecord first{0, 0, 1e-3, {7}, {0.5}, 1, 0.25};
    const CVXPhaseKineticAcceleratorRecord second{0, 2, 2e-3, {8}, {0.75}, 2, 0.125};
    precipitate_.KineticAccelerator.records = {first, second};
    precipitate_.KinMgr.acceleratorElements = {Gibbs().GetElementIndex("C")};
    precipitate_.ListKineticAccelerator(out, 0);
    const std::string text = out.GetString();
    const std::string table = "currently used number of records 2/2\n"
                              "\n\n############ last stored accelerator information #################\n\n"
                              "its/type/ind/loop\tthis_delta_t\tglobal_max_dt\ttotal_t\tmax_dt_string\tgrad/af(r)"
                              "\tgrad/af(C)\n"
                              "4/0/2/2\t2.0000e-03\t2.0000e-02\t2.0000e+01\t-/2\t2/1.2500e-01\t8/7.5000e-01\n"
                              "3/0/0/1\t1.0000e-03\t1.0000e-02\t1.0000e+01\t-/0\t1/2.5000e-01\t7/5.0000e-01\n";
    ASSERT_GE(text.size(), table.size());
    EXPECT_EQ(text.substr(text.size() - table.size()), table) << "last record first";
}

TEST_F(KineticListingsTest, GrainSizeDistributionAppends)
{
    CVXKineticsMgr& kin = matrix_.KinMgr;
    CVXString out = "before\n";
    matrix_.ListGrainSizeDistribution(out, 0);
    EXPECT_STREQ(out.GetString(), "before\ninvalid precipitation domain name ...");

    kin.PrecDomain = &domain_;
    kin.grainSizeClasses.resize(3);
    kin.next_gsc_index = 1; // one class in use
    kin.grainSizeClasses[0].D = 5e-5;
    kin.grainSizeClasses[0].N = 1e12;
    out = "";
    matrix_.ListGrainSizeDistribution(out, 0);
    const std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 4u) << out.GetString();
    EXPECT_EQ(lines[0], "grain size distribution distribution for precipitation domain: austenite" + std::string(68, '*'));
    EXPECT_EQ(lines[1], "#index\tD\tD_dot\tN\tN_av\tdd_ex_int\tdd_ex_int_dot\tdd_ex_mob_sat\tdd_ex_immmob_sat\tdd_ex_wall\t"
                        "dd_ex_wall_dot\tdd_ex_wall_sat\tar\tsgd\tsgb_a\tsgo\th_i_fact");
    EXPECT_EQ(lines[2].rfind("(0)\t5.000000e-05\t0.000000e+00\t1.000000e+12\t", 0), 0u) << lines[2];
    EXPECT_EQ(QString::fromStdString(lines[2]).split(QLatin1Char('\t')).size(), 17);
    EXPECT_EQ(lines[3], "");
}

} // namespace
} // namespace vx::test
