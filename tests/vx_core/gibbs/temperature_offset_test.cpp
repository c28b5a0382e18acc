// A temperature offset counts once: the phases of a system at base T with an
// offset dT give the energies, entropies and mobility sums they give at base
// T + dT without offset, and linking the system again changes nothing.

#include "gibbs_fixture.h"

#include <QString>

#include <vector>

namespace {

using vx::test::GibbsTest;

// What a phase gives at one state: molar Gibbs energy, its temperature
// derivative, configurational entropy, Curie temperature and the mobility sums.
struct PhaseState
{
    std::string name;
    double gm;
    double dgmdT;
    double sconf;
    double tc;
    std::vector<double> mq;
};

class TemperatureOffset : public GibbsTest
{
protected:
    // Al-Cr-Ni with magnetic fcc and bcc and the fcc mobilities of the same file.
    void SetUp() override
    {
        GibbsTest::SetUp();
        const auto dir = vx::test::testDataSubDir("databases");
        if (!dir) GTEST_SKIP() << vx::test::missingTestDataMessage("databases");
        const QString path = QDir(QString::fromStdString(*dir)).filePath("NiCrAl.tdb");
        ASSERT_TRUE(Read(path, {"NI", "AL", "CR"}, "NI")) << printed_.All();
        CVXDataMgr& data = App().dataMgr;
        ASSERT_TRUE(data.OpenDatabaseFile(path, CVXDataMgr::Diffusion));
        ASSERT_TRUE(data.DoOpenReadFile(CVXDataMgr::Diffusion, 0)) << printed_.All();
    }

    static std::vector<PhaseState> States()
    {
        std::vector<PhaseState> states;
        for (CVXPhase* p : Phases()) {
            std::vector<double> mq(p->mq_sum.GetData(), p->mq_sum.GetData() + p->mq_sum.GetSize());
            states.push_back({p->GetName(0).toStdString(), p->gm, p->dgm[p->TemperatureDerivativeIndex()], p->sconf,
                              p->tc, std::move(mq)});
        }
        return states;
    }

    static void ExpectSame(const std::vector<PhaseState>& got, const std::vector<PhaseState>& want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(want[i].name);
            EXPECT_DOUBLE_EQ(got[i].gm, want[i].gm);
            EXPECT_DOUBLE_EQ(got[i].dgmdT, want[i].dgmdT);
            EXPECT_DOUBLE_EQ(got[i].sconf, want[i].sconf);
            EXPECT_DOUBLE_EQ(got[i].tc, want[i].tc);
            ASSERT_EQ(got[i].mq.size(), want[i].mq.size());
            for (size_t k = 0; k < got[i].mq.size(); ++k) EXPECT_DOUBLE_EQ(got[i].mq[k], want[i].mq[k]) << "mq " << k;
        }
    }
};

TEST_F(TemperatureOffset, GivesThePhasesOfBasePlusOffsetAlsoAfterTwoRelinks)
{
    CVXGibbs& g = Gibbs();
    const double base = 1000.0;
    const double offset = 150.0;
    // The mobility data and a magnetic phase take part, else the comparison
    // would miss the functions evaluated apart from the energies.
    bool mobilities = false;
    bool magnetic = false;
    for (CVXPhase* p : Phases()) {
        mobilities = mobilities || p->DiffusionFunctions.GetSize() > 0;
        magnetic = magnetic || (p->flags & CVXPhase::FlagMagnetic);
    }
    ASSERT_TRUE(mobilities && magnetic);

    g.TemperatureOffset = 0.0;
    g.SetTemperature(base + offset, true);
    const std::vector<PhaseState> direct = States();
    // The mobility sums change with T, so the comparison can tell the two
    // temperatures apart.
    g.SetTemperature(base, true);
    const std::vector<PhaseState> atBase = States();
    ASSERT_FALSE(direct.empty());
    ASSERT_FALSE(direct.front().mq.empty() && direct.back().mq.empty());
    EXPECT_NE(atBase.front().gm, direct.front().gm);

    g.TemperatureOffset = offset;
    g.SetTemperature(base, true);
    EXPECT_EQ(g.EffectiveTemperature(), base + offset);
    ExpectSame(States(), direct);

    // Relinking keeps the phases and their fractions; the offset still counts
    // once. The reference is taken again at the state the links leave.
    for (int link = 0; link < 2; ++link) ASSERT_GT(g.LinkSystem(0, true), 0) << printed_.All();
    EXPECT_EQ(g.Temperature, base);
    g.SetTemperature(g.Temperature, true);
    const std::vector<PhaseState> relinked = States();
    g.TemperatureOffset = 0.0;
    g.SetTemperature(base + offset, true);
    ExpectSame(relinked, States());
}

} // namespace
