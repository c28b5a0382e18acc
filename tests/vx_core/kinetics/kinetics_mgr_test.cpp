// The kinetics manager's stream record, the binding of its stored names and
// the size-class count signal.
#include "../gibbs/gibbs_fixture.h"
#include "../precipitation/record_bytes.h"

#include "precipitation/CVXPrecipitationDomain.h"
#include "precipitation/CVXSlipSystemData.h"

namespace vx::test {
namespace {

class KineticsMgrTest : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/gibbs/fixtures/fe_c_sets.tdb"));
        phases_ = Phases();
        ASSERT_GE(phases_.size(), 3u);
    }
    std::vector<CVXPhase*> phases_;
};

TEST_F(KineticsMgrTest, RecordRoundTripAndNameBinding)
{
    CVXKineticsMgr& kin = phases_[0]->KinMgr;
    const int domain = Gibbs().CreatePrecipitationDomain("ferrite", phases_[1]);
    kin.alias = "carbide";
    kin.smallClusterPhaseName = phases_[1]->FullName;
    kin.hasSmallClusterPhaseName = true;
    kin.kineticMatrixName = "NO_SUCH_PHASE";
    kin.hasKineticMatrixName = true;
    kin.precDomainName = "FERRITE";
    kin.hasPrecDomainName = true;
    kin.isPrecipitate = true;
    kin.nucleationModel = 3;
    kin.autoMisfit = false;
    kin.expressions[CVXKineticsMgr::YoungsModulus].SetFuncDesc("210e9", &Gibbs());
    kin.elementLists[CVXKineticsMgr::SssCoefficient].resize(2);
    kin.elementLists[CVXKineticsMgr::SssCoefficient][1].SetFuncDesc("1.5", &Gibbs());
    struct_Solute_Trap& trap = kin.fsd_traps.emplace_back();
    trap.active = 1;
    trap.element = 1;
    trap.energy = -25000.0;
    trap.siteDensity = 1e-4;
    trap.expressions[2].SetFuncDesc("3", &Gibbs());
    trap.phaseName = phases_[2]->FullName;
    kin.soluteTrapModel = 1;
    kin.trapSystems.push_back({1, 2, 0.1, 0.5, 0.01, 0.001});
    kin.latticeVacancyFraction = 1e-6;
    kin.precipitateMolarVolume = 7.1e-6;
    kin.autoInterfaceEnergy = false;
    kin.interfaceEnergy.SetFuncDesc("0.35", &Gibbs());
    kin.interfaceEnergySizeCorrection = 1;
    kin.diffuseInterfaceCorrection = 1;
    kin.grainSizeClasses.resize(4);
    kin.next_gsc_index = 2;
    kin.grainSizeClasses[1].D = 3e-5;
    kin.grainSizeClasses[1].rexx_class_index = 1;
    CVXSlipSystemEntry slip;
    CVXSlipSystemEntry::SetText(slip.name, "octahedral");
    CVXSlipSystemEntry::SetText(slip.CRSS, "40e6");
    slip.sn_h = 1;
    kin.slipSystems.push_back(std::make_unique<CVXSlipSystemData>(&Gibbs(), slip));
    kin.SetNumSizeClasses(25);
    const QByteArray record = RecordBytes([&](ChunkedDataStream& st) { return kin.Write(st); });

    CVXKineticsMgr& copy = phases_[2]->KinMgr;
    int sizeSignals = 0, pairSignals = 0;
    QObject::connect(&copy, &CVXKineticsMgr::numSizeClassesChanged, [&](int n) {
        ++sizeSignals;
        EXPECT_EQ(n, 25);
    });
    QObject::connect(&copy, &CVXKineticsMgr::couplesPairsChanged, [&] { ++pairSignals; });
    MemoryStream in(record);
    ASSERT_TRUE(copy.Read(in.chunked));
    EXPECT_EQ(in.device.bytesAvailable(), 0);
    copy.FinishRead();
    copy.BindPhaseNames();

    EXPECT_EQ(sizeSignals, 1);
    EXPECT_EQ(pairSignals, 1);
    EXPECT_STREQ(copy.alias.GetString(), "carbide");
    EXPECT_EQ(copy.small_cluster_phase.unchecked(), phases_[1]) << "bound by exact name";
    EXPECT_TRUE(copy.KineticMatrix.isNull()) << "an unknown name binds nothing";
    EXPECT_STREQ(copy.kineticMatrixName.GetString(), "NO_SUCH_PHASE") << "the name is kept";
    EXPECT_EQ(copy.PrecDomain, Gibbs().GetPrecipitationDomain(domain));
    EXPECT_TRUE(copy.isPrecipitate);
    EXPECT_EQ(copy.nucleationModel, 3);
    EXPECT_FALSE(copy.autoMisfit);
    EXPECT_DOUBLE_EQ(copy.GetYoungsModulus(), 210e9);
    ASSERT_EQ(copy.elementLists[CVXKineticsMgr::SssCoefficient].size(), 2u);
    EXPECT_DOUBLE_EQ(copy.elementLists[CVXKineticsMgr::SssCoefficient][1].GetCurrentValue(), 1.5);
    ASSERT_EQ(copy.GetNumSoluteTraps(), 1);
    EXPECT_EQ(copy.fsd_traps[0].energy, -25000.0);
    EXPECT_EQ(copy.fsd_traps[0].siteDensity, 1e-4);
    EXPECT_DOUBLE_EQ(copy.fsd_traps[0].expressions[2].GetCurrentValue(), 3.0);
    EXPECT_EQ(copy.fsd_traps[0].phase.unchecked(), phases_[2]);
    EXPECT_EQ(copy.soluteTrapModel, 1);
    ASSERT_EQ(copy.GetNumCoupledPairs(), 1);
    EXPECT_EQ(copy.trapSystems[0].weight, 0.5);
    EXPECT_EQ(copy.trapSystems[0].d2p, 0.001);
    EXPECT_EQ(copy.latticeVacancyFraction, 1e-6);
    EXPECT_EQ(copy.precipitateMolarVolume, 7.1e-6);
    EXPECT_FALSE(copy.autoInterfaceEnergy);
    EXPECT_STREQ(copy.interfaceEnergy.GetFuncDesc(), "0.35");
    EXPECT_EQ(copy.interfaceEnergySizeCorrection, 1);
    EXPECT_EQ(copy.interfaceEnergyVolumeCorrection, 0);
    EXPECT_EQ(copy.diffuseInterfaceCorrection, 1);
    EXPECT_EQ(copy.next_gsc_index, 2) << "the classes in use";
    ASSERT_EQ(copy.grainSizeClasses.size(), 2u);
    EXPECT_EQ(copy.grainSizeClasses[1].D, 3e-5);
    EXPECT_EQ(copy.grainSizeClasses[1].rexx_class_index, 1);
    ASSERT_EQ(copy.slipSystems.size(), 1u);
    EXPECT_STREQ(copy.slipSystems[0]->name, "octahedral");
    EXPECT_EQ(copy.slipSystems[0]->sn_h, 1);
    EXPECT_DOUBLE_EQ(copy.slipSystems[0]->Expression.GetCurrentValue(), 40e6);

    ExpectEveryPrefixFails(record, [&](ChunkedDataStream& st) { return CVXKineticsMgr(&Gibbs()).Read(st); });
}

TEST_F(KineticsMgrTest, NumberOfSizeClassesSignalsOnlyChanges)
{
    CVXKineticsMgr& kin = phases_[0]->KinMgr;
    std::vector<int> seen;
    QObject::connect(&kin, &CVXKineticsMgr::numSizeClassesChanged, [&](int n) { seen.push_back(n); });
    const int start = kin.GetNumSizeClasses();
    kin.SetNumSizeClasses(start);
    kin.SetNumSizeClasses(50);
    kin.SetNumSizeClasses(50);
    kin.SetNumSizeClasses(start);
    EXPECT_EQ(seen, (std::vector<int>{50, start}));
    EXPECT_EQ(kin.GetNumSizeClasses(), start);
}

} // namespace
} // namespace vx::test
