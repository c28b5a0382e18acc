#pragma once

#include "gibbs/CVXGibbs.h"
#include "defaults/ItemModel.h"
#include "defaults/ModelDataCategory.h"
#include "defaults/Serializer.h"
#include "app/CVX_coreApp.h"
#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/sink_manager.h"
#include "phase/CVXPhase.h"

#include "kernel_helpers.h"
#include "printed_text.h"
#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {


// Element records with their molar masses (IUPAC) for small databases.
inline constexpr const char* kGibbsTestElements = R"(
ELEMENT VA VACUUM 0.0 0.0 0.0 !
ELEMENT C  GRAPHITE 12.011 1054.0 5.7423 !
ELEMENT N  1/2_MOLE_N2(G) 14.007 4335.0 95.8045 !
ELEMENT CR BCC_A2 51.996 4050.0 23.56 !
ELEMENT FE BCC_A2 55.845 4489.0 27.28 !
)";

// Two made-up Fe-C phases for buffer and step tests: ALPHA (FE,C)(C,VA)
// and BETA (FE,C), with constant energies (BETA's C term depends on T).
inline constexpr const char* kFeCTwoPhases = R"(
PHASE ALPHA % 2 1 1 !
CONSTITUENT ALPHA :FE,C:C,VA: !
PARAMETER G(ALPHA,FE:VA;0) 298.15 -10000; 6000 N !
PARAMETER G(ALPHA,C:VA;0) 298.15 -5000; 6000 N !
PARAMETER G(ALPHA,FE:C;0) 298.15 -20000; 6000 N !
PARAMETER G(ALPHA,C:C;0) 298.15 -15000; 6000 N !
PHASE BETA % 1 1 !
CONSTITUENT BETA :FE,C: !
PARAMETER G(BETA,FE;0) 298.15 -9000; 6000 N !
PARAMETER G(BETA,C;0) 298.15 -4000+T; 6000 N !
)";

// Empties a defaults tree, as before the first read.
class EmptyTree : public core::defaults::Unserializer
{
public:
    std::unique_ptr<core::defaults::ModelDataCategory> unserialize() override { return nullptr; }
};

inline void clearDefaultsTree(core::defaults::ItemModel& model)
{
    model.setUnserializer(std::make_shared<EmptyTree>());
    model.load();
}

// The kernel in its start state before and after each test; the default
// Gibbs system of the core application is the system under test.
class GibbsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        App().ResetKernel();
    }
    void TearDown() override { App().ResetKernel(); }

    static CVX_coreApp& App() { return CVX_coreApp::instance(); }
    static CVXGibbs& Gibbs() { return App().defaultGibbs; }

    // Opens the database file, selects the named elements (all when none are
    // named) and the named phases (every phase of the database when none are
    // named: an open selects nothing) and reads it into the default system.
    // The reference element is chosen first when given.
    bool Read(const QString& path, std::vector<const char*> elements = {}, const char* reference = nullptr,
              std::vector<const char*> phases = {})
    {
        CVXDataMgr& data = App().dataMgr;
        if (!data.OpenDatabaseFile(path, CVXDataMgr::Thermodynamic)) return false;
        for (int i = 0; i < data.GetNumElements(); ++i) {
            bool selected = elements.empty();
            for (const char* name : elements) selected = selected || CompareNoCase(data.GetElement(i)->Name, name) == 0;
            data.SelectElement(i, selected);
        }
        for (int i = 0; i < data.GetNumPhases(); ++i) {
            bool selected = phases.empty();
            for (const char* name : phases) selected = selected || CompareNoCase(data.GetPhase(i)->Name, name) == 0;
            data.GetPhase(i)->Selected = selected ? 1 : 0;
        }
        if (reference) data.SetDefaultReferenceElement(reference);
        return data.DoOpenReadFile(CVXDataMgr::Thermodynamic, 0);
    }

    // As Read, for a database text written to the scratch folder.
    bool ReadText(const QByteArray& text, std::vector<const char*> elements = {}, const char* reference = nullptr)
    {
        const QString path = dir_.filePath("test.tdb");
        writeFile(path, text);
        return Read(path, std::move(elements), reference);
    }

    // The phases of the default system in list order.
    static std::vector<CVXPhase*> Phases()
    {
        std::vector<CVXPhase*> phases;
        for (CVXPhase* p = Gibbs().PhaseList.unchecked(); p; p = p->Next.unchecked()) phases.push_back(p);
        return phases;
    }

    // Calculates the equilibrium again with `start` as the only active phase
    // (all others inactive and empty) and expects the total Gibbs energy G of
    // the minimum found before: another start reaches the same equilibrium.
    void ExpectSameMinimumFrom(CVXPhase& start, double G)
    {
        for (CVXPhase* phase : Phases()) {
            phase->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagActive);
            phase->f = 0.0;
        }
        start.flags |= CVXPhase::FlagActive;
        start.f = 1.0;
        ASSERT_LE(Gibbs().CalcEquilibrium(1, 0x10000), 0) << printed_.All();
        EXPECT_NEAR(Gibbs().SystemGibbsEnergy, G, 1e-8 * std::fabs(G));
    }

    QTemporaryDir dir_;
    PrintedText printed_;
};

} // namespace vx::test
