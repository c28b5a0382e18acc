// The exported phase functions on the current Gibbs system: enumeration,
// look-up by name, name copies, precipitates, removal, the handle check and
// the shared constituent text.
#include "gibbs_fixture.h"

#include "api/phase_name_string.h"
#include "api/vx_core.h"
#include "app/CVXNode.h"
#include "app/CVXNodeGroup.h"
#include "app/CVXNodeMgr.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using vx::test::GibbsTest;

constexpr const char* kInvalidHandle = "VIRiveva exception: Invalid phase handle";

QString FixturePath(const char* name) { return QString::fromUtf8(VX_TESTS_DIR) + "/vx_core/" + name; }

// The name through the export, its copy freed here.
std::string NameOf(void* phase)
{
    char* copy = VXC_GetPhaseName(phase);
    std::string name = copy ? copy : "<null>";
    delete[] copy;
    return name;
}

// Fe-C with BCC_A2, FCC_A1 and GRAPHITE, read into the default system.
class PhaseExports : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(Read(FixturePath("gibbs/fixtures/fe_c_sets.tdb"), {}, "FE"));
        bcc_ = VXC_GetPhaseHandleByName("BCC_A2");
        fcc_ = VXC_GetPhaseHandleByName("FCC_A1");
        graphite_ = VXC_GetPhaseHandleByName("GRAPHITE");
        ASSERT_TRUE(bcc_ && fcc_ && graphite_);
        printed_.Clear();
    }

    std::string Errors() const { return printed_.In(vx::io::Error); }

    void* bcc_ = nullptr;
    void* fcc_ = nullptr;
    void* graphite_ = nullptr;
};

TEST_F(PhaseExports, EnumerationVisitsEveryPhaseOnceInListOrder)
{
    ASSERT_NE(VXC_CreateNewCompositionSetFrom(fcc_, nullptr, nullptr), nullptr);
    printed_.Clear();
    std::vector<std::string> walked;
    int index = 0;
    for (void* p = VXC_GetNextPhaseHandle(nullptr); p; p = VXC_GetNextPhaseHandle(p), ++index) {
        EXPECT_EQ(VXC_GetPhaseHandleByIndex(index), p) << index;
        char* byIndex = VXC_GetPhaseNameFromIndex(index);
        ASSERT_NE(byIndex, nullptr);
        EXPECT_EQ(NameOf(p), byIndex);
        delete[] byIndex;
        EXPECT_EQ(vxc::GetPhaseNameStringFromIndex(index), vxc::GetPhaseNameString(p));
        walked.push_back(NameOf(p));
    }
    // The set stands right behind its parent.
    EXPECT_EQ(walked, (std::vector<std::string>{"BCC_A2", "FCC_A1", "FCC_A1#01", "GRAPHITE"}));
    EXPECT_EQ(VXC_GetNumPhases(), 4);
    EXPECT_EQ(Errors(), "");

    // A negative index is refused silently, one past the end with the report.
    EXPECT_EQ(VXC_GetPhaseHandleByIndex(-1), nullptr);
    EXPECT_EQ(VXC_GetPhaseNameFromIndex(-1), nullptr);
    EXPECT_EQ(vxc::GetPhaseNameStringFromIndex(4), "");
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(VXC_GetPhaseHandleByIndex(4), nullptr);
    EXPECT_EQ(Errors(), kInvalidHandle);
}

TEST_F(PhaseExports, LookUpByPrefixExactNameAndAlias)
{
    ASSERT_NE(VXC_CreateNewCompositionSetFrom(fcc_, nullptr, nullptr), nullptr);
    int error = -1;
    void* carbide = VXC_CreateNewPrecipitateFrom(bcc_, &error, "CEMENTITE");
    ASSERT_NE(carbide, nullptr);
    ASSERT_EQ(error, 0);
    void* set = VXC_GetPhaseHandleByIndex(2);
    printed_.Clear();

    const struct
    {
        const char* text;
        void* expected;
    } cases[] = {
        {"gra", graphite_},      // a unique prefix, any case
        {"FCC", nullptr},        // FCC_A1 and FCC_A1#01: ambiguous
        {"fcc_a1", fcc_},        // the one exact name among two prefix matches
        {"FCC_A1#", set},        // unique again
        {"BCC", nullptr},        // BCC_A2 and its precipitate BCC_A2_P0
        {"BCC_A2", bcc_},        // exact
        {"bcc_a2_p0", carbide},  // the precipitate's own name
        {"CEM", carbide},        // a prefix of the precipitate's alias
        {"CEMENTITEX", nullptr}, // longer than any name
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VXC_GetPhaseHandleByName(c.text), c.expected) << (c.text ? c.text : "<null>");
    // The search leaves the system's mutex free.
    EXPECT_TRUE(Gibbs().Mutex.tryLock());
    Gibbs().Mutex.unlock();
    EXPECT_EQ(Errors(), "");
}

// A name is the caller's copy: it stays readable after the phase is gone.
TEST_F(PhaseExports, NameCopiesOutliveTheirPhase)
{
    void* variant = VXC_CreateNewPhaseFrom(fcc_, 2, 0);
    ASSERT_NE(variant, nullptr);
    char* copy = VXC_GetPhaseName(variant);
    ASSERT_EQ(VXC_RemovePhase(variant, 1), 1);
    EXPECT_STREQ(copy, "FCC_A1_T");
    delete[] copy;
    EXPECT_EQ(VXC_GetPhaseName(nullptr), nullptr);
}

TEST_F(PhaseExports, CreationKinds)
{
    // A copy of a composition set is one more set of its parent.
    void* first = VXC_CreateNewPhaseFrom(fcc_, 0, 0);
    EXPECT_EQ(NameOf(first), "FCC_A1#01");
    void* second = VXC_CreateNewPhaseFrom(first, 0, 0);
    EXPECT_EQ(NameOf(second), "FCC_A1#02");
    EXPECT_EQ(VXC_GetParentPhaseHandle(second), fcc_);

    const struct
    {
        int kind;
        const char* name;
    } cases[] = {{1, "FCC_A1_S"}, {2, "FCC_A1_T"}, {3, "FCC_A1_TS"}, {10, "FCC_A1_P7"}};
    for (const auto& c : cases) {
        void* created = VXC_CreateNewPhaseFrom(fcc_, c.kind, 7);
        ASSERT_NE(created, nullptr) << c.kind;
        EXPECT_EQ(NameOf(created), c.name);
    }
    // "_S" and "_T" exist only once.
    EXPECT_EQ(VXC_CreateNewPhaseFrom(fcc_, 1, 0), nullptr);
    EXPECT_EQ(VXC_CreateNewPhaseFrom(fcc_, 2, 0), nullptr);

    // Composition sets come from the top-most parent; a taken name is refused.
    void* third = VXC_CreateNewCompositionSetFrom(second, nullptr, nullptr);
    EXPECT_EQ(NameOf(third).rfind("FCC_A1#", 0), 0u);
    EXPECT_EQ(VXC_GetParentPhaseHandle(third), fcc_);
    void* named = VXC_CreateNewCompositionSetFrom(second, ":FE:C:", "CARBIDE");
    EXPECT_EQ(NameOf(named), "CARBIDE");
    EXPECT_EQ(VXC_CreateNewCompositionSetFrom(fcc_, nullptr, "carbide"), nullptr);
    EXPECT_EQ(VXC_CreateNewPhaseFrom(nullptr, 0, 0), nullptr);
}

// Precipitates of a "_S" phase are named after its base phase; the numbers
// run out after 100.
TEST_F(PhaseExports, PrecipitatesAreNumberedUntilTheNamesRunOut)
{
    void* scheilSolid = VXC_CreateNewPhaseFrom(fcc_, 1, 0);
    ASSERT_NE(scheilSolid, nullptr);
    int error = -1;
    void* first = VXC_CreateNewPrecipitateFrom(scheilSolid, &error, nullptr);
    EXPECT_EQ(error, 0);
    void* second = VXC_CreateNewPrecipitateFrom(scheilSolid, &error, nullptr);
    EXPECT_EQ(NameOf(first), "FCC_A1_P0");
    EXPECT_EQ(NameOf(second), "FCC_A1_P1");
    EXPECT_EQ(VXC_GetParentPhaseHandle(first), scheilSolid);
    EXPECT_EQ(VXC_GetPhaseFlags(first) & 0x20040, 0x20040);
    EXPECT_EQ(VXC_GetPhaseFlags(scheilSolid) & 0x20020, 0x20020);
    EXPECT_EQ(VXC_GetPrecPhaseHandleByIndex(1), second);
    char* alias = nullptr;
    ASSERT_EQ(VXC_GetKineticPropertyFromHandle(second, 2, nullptr, nullptr, &alias), 1);
    EXPECT_STREQ(alias, "FCC_A1_P1");

    // A precipitate given as the source stands for its parent.
    void* third = VXC_CreateNewPrecipitateFrom(second, &error, nullptr);
    EXPECT_EQ(VXC_GetParentPhaseHandle(third), scheilSolid);

    for (int n = 3; n < 100; ++n) ASSERT_NE(VXC_CreateNewPrecipitateFrom(fcc_, &error, nullptr), nullptr) << n;
    EXPECT_NE(VXC_GetPhaseHandleByName("FCC_A1_P99"), nullptr);
    const int count = VXC_GetNumPhases();
    EXPECT_EQ(VXC_CreateNewPrecipitateFrom(scheilSolid, &error, nullptr), nullptr);
    EXPECT_EQ(error, 1051);
    EXPECT_EQ(VXC_GetNumPhases(), count);

    // No phase: null and no error code.
    error = -1;
    EXPECT_EQ(VXC_CreateNewPrecipitateFrom(nullptr, &error, nullptr), nullptr);
    EXPECT_EQ(error, 0);
}

TEST_F(PhaseExports, RemovalIsRefusedForParentsAndForPhasesInUse)
{
    void* set = VXC_CreateNewCompositionSetFrom(fcc_, nullptr, nullptr);
    ASSERT_NE(set, nullptr);
    // Without force the set itself counts among the users; with force the
    // children still refuse.
    printed_.Clear();
    EXPECT_EQ(VXC_RemovePhase(fcc_, 0), 0);
    EXPECT_EQ(Errors().rfind("Can not delete phase which ", 0), 0u) << Errors();
    printed_.Clear();
    EXPECT_EQ(VXC_RemovePhase(fcc_, 1), 0);
    EXPECT_EQ(Errors(), "Can not delete phase which has children");

    ASSERT_TRUE(VXC_SetPhaseAsReferencePhase(graphite_));
    EXPECT_EQ(VXC_GetReferencePhaseHandle(), graphite_);
    ASSERT_TRUE(VXC_SetGlobalHandleParameter(405, graphite_));
    printed_.Clear();
    EXPECT_EQ(VXC_RemovePhase(graphite_, 0), 0);
    const std::string refusal = Errors();
    EXPECT_EQ(refusal.rfind("Can not delete phase which is used:\n", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("Gibbs ref phase"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("\r\n"), std::string::npos) << refusal;
    EXPECT_EQ(VXC_GetNumPhases(), 4);

    EXPECT_EQ(VXC_RemovePhase(graphite_, 1), 1);
    EXPECT_EQ(VXC_GetNumPhases(), 3);
    EXPECT_NE(VXC_GetReferencePhaseHandle(), graphite_);
    EXPECT_EQ(VXC_RemovePhase(set, 1), 1);
    EXPECT_EQ(VXC_RemovePhase(fcc_, 1), 1);
}

// Null is refused silently; a removed phase is refused with the report and
// never read; a live phase of another node's system is served.
TEST_F(PhaseExports, HandleCheckOnEveryFamily)
{
    using Probe = std::function<bool(void*)>; // true when the failure value came
    const std::vector<std::pair<const char*, Probe>> probes = {
        {"IsValid", [](void* p) { return VXC_IsValidPhaseHandle(p) == 0; }},
        {"Amount", [](void* p) { return VXC_GetPhaseAmount(p) == -1.0; }},
        {"SetAmount", [](void* p) { return !VXC_SetPhaseAmount(p, 0.5); }},
        {"Flags", [](void* p) { return VXC_SetPhaseFlags(p, 0x40, 1) == 0; }},
        {"Name", [](void* p) { return VXC_GetPhaseName(p) == nullptr; }},
        // (Null asks for the first phase.)
        {"Next", [](void* p) { return !p || VXC_GetNextPhaseHandle(p) == nullptr; }},
        {"Parent", [](void* p) { return VXC_GetParentPhaseHandle(p) == nullptr; }},
        {"Constituents", [](void* p) { return VXC_GetPhaseConstituents(p) == nullptr; }},
        {"Element", [](void* p) { return VXC_GetAmountOfElementInPhase(p, 0, 0) == -1.0; }},
        {"Sublattices", [](void* p) { return VXC_GetNumOfSublattices(p) == 0; }},
        {"SiteIndex", [](void* p) { return VXC_GetElementIndexOnSiteFractionPos(p, 0, 0) == -1; }},
        {"Remove", [](void* p) { return VXC_RemovePhase(p, 1) == 0; }},
        {"Reference", [](void* p) { return !VXC_SetPhaseAsReferencePhase(p); }},
    };

    for (const auto& [name, failed] : probes) EXPECT_TRUE(failed(nullptr)) << name;
    EXPECT_EQ(Errors(), "");

    void* removed = VXC_CreateNewPhaseFrom(fcc_, 2, 0);
    ASSERT_EQ(VXC_RemovePhase(removed, 1), 1);
    for (const auto& [name, failed] : probes) {
        printed_.Clear();
        EXPECT_TRUE(failed(removed)) << name;
        EXPECT_NE(Errors().find(kInvalidHandle), std::string::npos) << name;
    }

    // A node's copy of FCC_A1 is valid here, while the default system is current.
    CVXNodeMgr& mgr = App().nodeMgr;
    CVXNode* node = mgr.GetNodeGroup(mgr.CreateNewNodeGroup("G"))->CreateNewNode("n");
    ASSERT_NE(node, nullptr);
    CVXPhase* foreign = node->gibbs.GetPhaseHandleByName("FCC_A1", true).unchecked();
    ASSERT_NE(foreign, nullptr);
    foreign->f = 0.375;
    printed_.Clear();
    EXPECT_EQ(VXC_IsValidPhaseHandle(foreign), 1);
    EXPECT_EQ(VXC_GetPhaseAmount(foreign), 0.375);
    EXPECT_EQ(NameOf(foreign), "FCC_A1");
    EXPECT_EQ(Errors(), "");
}

TEST_F(PhaseExports, ConstituentTextIsOneScratchText)
{
    const char* first = VXC_GetPhaseConstituents(graphite_);
    ASSERT_NE(first, nullptr);
    const std::string graphiteText = first;
    const char* second = VXC_GetPhaseConstituents(fcc_);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(graphiteText, second);
    EXPECT_STREQ(first, second);
    // The major constituents go to the same text.
    const char* majors = VXC_GetPhaseMajorConstituents(graphite_, 0);
    EXPECT_STREQ(second, majors);
}

// Phases without flag 0x1 share the amount 1 (at least the floor of code 10);
// dormant phases (0x40) count but keep theirs.
TEST_F(PhaseExports, NormalisationOfPhaseAmounts)
{
    const struct
    {
        double floor;
        double plain;
    } cases[] = {{1e-64, 0.4}, {2.0, 0.1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(VXC_SetGlobalDoubleParameter(10, c.floor));
        VXC_SetPhaseFlags(bcc_, 0x41, 0);
        VXC_SetPhaseFlags(fcc_, 0x40, 1);
        VXC_SetPhaseFlags(graphite_, 0x1, 1);
        VXC_SetPhaseAmount(bcc_, 0.2);
        VXC_SetPhaseAmount(fcc_, 0.3);
        VXC_SetPhaseAmount(graphite_, 0.5);
        VXC_NormalizePhaseAmounts();
        EXPECT_DOUBLE_EQ(VXC_GetPhaseAmount(bcc_), c.plain) << c.floor;
        EXPECT_EQ(VXC_GetPhaseAmount(fcc_), 0.3);
        EXPECT_EQ(VXC_GetPhaseAmount(graphite_), 0.5);
    }
}

// Nickel in Fe-Ni held at its u-fraction of the whole system when no
// reference phase is given: x_Ni / (x_Fe + x_Ni).
TEST_F(GibbsTest, ParaConstraintsThroughTheExportsWithoutAReferencePhase)
{
    ASSERT_TRUE(Read(FixturePath("phase/fixtures/sgte_unary.tdb"), {"FE", "NI"}, "FE"));
    CVXGibbs& g = Gibbs();
    const int ni = g.GetElementIndex("NI");
    const int fe = g.GetElementIndex("FE");
    g.Elements[fe].MoleFraction = 0.75;
    g.Elements[ni].MoleFraction = 0.25;
    void* fcc = VXC_GetPhaseHandleByName("FCC_A1");
    ASSERT_NE(fcc, nullptr);

    EXPECT_EQ(VXC_SetParaEquilibriumConstraints(fcc, nullptr), 1);
    int status = -7;
    double value = -7.0;
    ASSERT_EQ(VXC_GetElementStatusInPhase(fcc, ni, &status, &value), 1);
    EXPECT_EQ(status, 3);
    EXPECT_DOUBLE_EQ(value, 0.25);
    ASSERT_EQ(VXC_GetElementStatusInPhase(fcc, fe, &status, &value), 1);
    EXPECT_EQ(status, 0);

    EXPECT_EQ(VXC_SetOrthoEquilibriumConstraints(fcc), 1);
    ASSERT_EQ(VXC_GetElementStatusInPhase(fcc, ni, &status, &value), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(VXC_SetParaEquilibriumConstraints(nullptr, nullptr), 0);
}

} // namespace
