// Every public test database links into the default Gibbs system with all its
// elements selected, and every phase then gives finite energies.

#include "gibbs_fixture.h"

#include <QString>

#include <cmath>
#include <string>

namespace {

using vx::test::GibbsTest;

struct LinkCase
{
    const char* file;
    const char* reference; // null: the default the linking chooses
};

class DatabaseLink : public GibbsTest, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(DatabaseLink, LinksAndEvaluatesEveryPhase)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    const QString path = QDir(QString::fromStdString(dir)).filePath(GetParam().file);
    ASSERT_TRUE(Read(path, {}, GetParam().reference)) << printed_.All();

    CVXGibbs& gibbs = Gibbs();
    EXPECT_TRUE(App().IsFlagSet(CVX_coreApp::SystemLinked | CVX_coreApp::EquationSystemCounted));
    EXPECT_TRUE(App().IsFlagSet(CVXDataMgr::ThermodynamicRead));
    EXPECT_GE(gibbs.ReferenceElement, 0);

    // The list follows the selected database phases in database order; the
    // last one was created first.
    const CVXDataMgr& data = App().dataMgr;
    std::vector<std::string> expected;
    for (int i = 0; i < data.GetNumPhases(); ++i)
        if (data.GetPhase(i)->Selected) expected.emplace_back(data.GetPhase(i)->Name);
    const std::vector<CVXPhase*> phases = Phases();
    ASSERT_EQ(phases.size(), expected.size());
    ASSERT_EQ(gibbs.NumPhases, static_cast<int>(phases.size()));
    for (size_t i = 0; i < phases.size(); ++i) {
        EXPECT_EQ(phases[i]->GetName(0).toStdString(), expected[i]);
        EXPECT_EQ(phases[i]->CreationIndex, static_cast<int>(phases.size() - 1 - i));
    }

    const std::string messages = printed_.In(vx::io::Message);
    EXPECT_NE(messages.find("Gibbs: " + std::to_string(phases.size()) + " Phases / 0 Composition-Set(s) created\n"),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find("Gibbs: " + std::to_string(gibbs.NumLinkedFunctionsTotal) + " functions linked ...\n"),
              std::string::npos)
        << messages;

    for (double T : {500.0, 1000.0, 2000.0}) {
        gibbs.SetTemperatureAndPressure(T, gibbs.Pressure, 2);
        for (CVXPhase* phase : phases) {
            SCOPED_TRACE(phase->GetName(0).toStdString() + " at " + std::to_string(T) + " K");
            phase->CalcGibbsEnergy(2);
            ASSERT_TRUE(std::isfinite(phase->gm));
            const int n = phase->NumUnknowns;
            for (int k = 0; k <= n; ++k) ASSERT_TRUE(std::isfinite(phase->dgm[k])) << "dgm " << k;
            for (int a = 0; a <= n; ++a)
                for (int b = 0; b <= n; ++b) ASSERT_TRUE(std::isfinite(phase->d2gm(a, b))) << "d2gm " << a << "," << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Public, DatabaseLink,
                         ::testing::Values(LinkCase{"agcu.TDB", nullptr}, LinkCase{"cumg.tdb", nullptr},
                                           LinkCase{"alzn_mey.tdb", nullptr}, LinkCase{"pbsn.tdb", nullptr},
                                           LinkCase{"crfe.TDB", nullptr}, LinkCase{"FENI.TDB", nullptr},
                                           LinkCase{"ccrfe.TDB", nullptr}, LinkCase{"alfe.tdb", nullptr},
                                           LinkCase{"alni_dupin_2001.tdb", nullptr}, LinkCase{"alcrni.tdb", nullptr},
                                           LinkCase{"cuo.tdb", nullptr}, LinkCase{"AlScZr.tdb", nullptr},
                                           LinkCase{"AlMgSi.tdb", nullptr}, LinkCase{"cost507r.TDB", nullptr},
                                           LinkCase{"NiCrAl.tdb", nullptr}, LinkCase{"NICRAL_TDB.tdb", nullptr},
                                           LinkCase{"diffusion.tdb", nullptr},
                                           // Its elements have no masses, so none is a default reference.
                                           LinkCase{"sl_chen.tdb", "A"}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_F(GibbsTest, DatabaseWithoutModelledPhasesStaysUnlinked)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    EXPECT_FALSE(Read(QDir(QString::fromStdString(dir)).filePath("femns.tdb")));
    EXPECT_NE(printed_.In(vx::io::Message).find("Gibbs: * Error * no phases selected ...\n"), std::string::npos);
    EXPECT_NE(printed_.In(vx::io::Error).find("Error reading database"), std::string::npos);
    EXPECT_FALSE(App().IsFlagSet(CVX_coreApp::SystemLinked));
    EXPECT_FALSE(App().IsFlagSet(CVXDataMgr::ThermodynamicRead));
    EXPECT_EQ(Gibbs().PhaseList.unchecked(), nullptr);
}

} // namespace

namespace {

TEST_F(GibbsTest, DiffusionDataAreReadIntoTheLinkedSystem)
{
    VX_REQUIRE_TESTDATA(dir, "databases");
    const QString path = QDir(QString::fromStdString(dir)).filePath("FENI.TDB");
    ASSERT_TRUE(Read(path)) << printed_.All();
    CVXDataMgr& data = App().dataMgr;
    ASSERT_TRUE(data.OpenDatabaseFile(path, CVXDataMgr::Diffusion));
    // Opening another kind keeps the linked thermodynamic system.
    EXPECT_TRUE(App().IsFlagSet(CVX_coreApp::SystemLinked));
    printed_.Clear();
    ASSERT_TRUE(data.DoOpenReadFile(CVXDataMgr::Diffusion, 0)) << printed_.All();
    EXPECT_NE(printed_.In(vx::io::Message).find("reading database '" + path.toStdString() + "' ..."), std::string::npos);
    EXPECT_TRUE(App().IsFlagSet(CVXDataMgr::DiffusionRead));
    int managers = 0;
    for (CVXPhase* phase : Phases()) managers += phase->DiffusionFunctions.GetSize();
    EXPECT_GT(managers, 0);

    // Closing the diffusion data removes them from the phases again.
    data.Reset(CVXDataMgr::Diffusion);
    EXPECT_FALSE(App().IsFlagSet(CVXDataMgr::DiffusionRead));
    for (CVXPhase* phase : Phases()) EXPECT_EQ(phase->DiffusionFunctions.GetSize(), 0);
}

} // namespace
