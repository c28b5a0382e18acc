// Thermodynamic-function managers reached through a Gibbs system (handles by
// type, listing, editing, enabling, appending), user functions, and the
// global tables and arrays with their default-system names and signals.
#include "user_names.h"

#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"
#include "expr/CVXGlobalArray.h"
#include "expr/CVXGlobalTable.h"

#include <string>

namespace {

using vx::test::GibbsTest;
using vx::test::UserNamesTest;

constexpr const char* kAlpha = R"(
FUNCTION GFEREF 298.15 -8000+2*T; 6000 N !
PHASE ALPHA % 2 1 1 !
CONSTITUENT ALPHA :FE,C:C,VA: !
PARAMETER G(ALPHA,FE:VA;0) 298.15 +GFEREF; 6000 N !
PARAMETER G(ALPHA,C:VA;0) 298.15 -5000; 6000 N !
PARAMETER G(ALPHA,FE:C;0) 298.15 -20000; 6000 N !
PARAMETER G(ALPHA,C:C;0) 298.15 -15000; 6000 N !
)";

// Counts the emissions of one signal while it lives.
class SignalCount
{
public:
    template <class Signal>
    SignalCount(CVXGibbs& gibbs, Signal signal)
    {
        QObject::connect(&gibbs, signal, &receiver_, [this] { ++count; });
    }
    int count = 0;

private:
    QObject receiver_;
};

class ThermFunctions : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(ReadText(QByteArray(vx::test::kGibbsTestElements) + kAlpha, {"FE", "C"}, "FE"))
            << printed_.All();
        ASSERT_EQ(Phases().size(), 1u);
        alpha_ = Phases().front();
        manager_ = Gibbs().GetThermFktMgrHandle(10, alpha_, 0);
        ASSERT_NE(manager_, nullptr);
        feva_ = Gibbs().LookupTFM_Function(manager_, "G", "FE:VA", 0, -1);
        ASSERT_GE(feva_, 0);
    }

    TThermFkt& FeVa() const { return *manager_->At(feva_); }

    CVXPhase* alpha_ = nullptr;
    TThermFktMgr* manager_ = nullptr;
    int feva_ = -1;
};

TEST_F(ThermFunctions, ManagerHandlesByType)
{
    CVXDataMgr& data = App().dataMgr;
    EXPECT_EQ(Gibbs().GetThermFktMgrHandle(1, nullptr, 0), &data.GetFunctionManager(CVXDataMgr::Thermodynamic));
    EXPECT_EQ(Gibbs().GetThermFktMgrHandle(2, nullptr, 0), &data.GetFunctionManager(CVXDataMgr::Diffusion));
    EXPECT_EQ(Gibbs().GetThermFktMgrHandle(3, nullptr, 0), &data.GetFunctionManager(CVXDataMgr::Physical));
    EXPECT_EQ(manager_, alpha_->ThermFunctions);

    // Outside the phase's lists, and unknown types: null without a message.
    const int diffusionCount = alpha_->DiffusionFunctions.GetSize();
    printed_.Clear();
    for (const auto& [type, index] : {std::pair{11, -1}, std::pair{11, diffusionCount},
                                      std::pair{12, alpha_->PhysicalFunctions.GetSize()}, std::pair{0, 0},
                                      std::pair{4, 0}, std::pair{13, 0}})
        EXPECT_EQ(Gibbs().GetThermFktMgrHandle(type, alpha_, index), nullptr) << type << " " << index;
    EXPECT_EQ(printed_.All(), "");

    // No phase: the access fails and is reported.
    EXPECT_EQ(Gibbs().GetThermFktMgrHandle(10, nullptr, 0), nullptr);
    EXPECT_NE(printed_.In(vx::io::Error).find(
                  "exception caugth in: CVXGibbs::GetThermFktMgrHandle(int Type, int PhaseHandle)"),
              std::string::npos)
        << printed_.All();
}

TEST_F(ThermFunctions, OnlyManagersOfTheDatabaseOrOfLivePhasesAreServed)
{
    EXPECT_EQ(Gibbs().GetTFM_NumFunctions(manager_), 4);
    EXPECT_TRUE(CVXGibbs::IsKnownThermFktMgr(&App().dataMgr.GetFunctionManager(CVXDataMgr::Thermodynamic)));

    TThermFktMgr stranger("stranger");
    const struct
    {
        const TThermFktMgr* manager;
        int index;
    } refused[] = {{nullptr, 0}, {&stranger, 0}, {manager_, -1}, {manager_, 4}};
    for (const auto& r : refused) {
        const bool known = r.manager == manager_;
        EXPECT_EQ(Gibbs().GetTFM_NumFunctions(r.manager), known ? 4 : -1);
        CVXPhase* phase = alpha_;
        EXPECT_EQ(Gibbs().GetTFM_FunctionData(r.manager, r.index, TThermFkt::ListName, &phase), nullptr);
        EXPECT_EQ(phase, alpha_); // untouched
        EXPECT_FALSE(Gibbs().SetTFM_FunctionData(r.manager, r.index, "1", 4));
        EXPECT_EQ(Gibbs().LookupTFM_Function(r.manager, "G", "FE:VA", 0, -1), known ? feva_ : -1);
    }

    // The listing tells the function and its phase.
    CVXPhase* phase = nullptr;
    const char* text = Gibbs().GetTFM_FunctionData(manager_, feva_, TThermFkt::ListName, &phase);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "G(ALPHA,FE:VA;0)");
    EXPECT_EQ(phase, alpha_);
    EXPECT_EQ(Gibbs().LookupTFM_Function(manager_, "G", "FE:C:VA", 0, -1), -1);
}

TEST_F(ThermFunctions, EditingPolynomialsAndSwitchingFunctionsOff)
{
    const double T = Gibbs().Temperature;
    // Kind 2: new polynomials take effect at once at the system's T.
    ASSERT_TRUE(Gibbs().SetTFM_FunctionData(manager_, feva_, "298.15 -1000+3*T; 6000 N", 2));
    EXPECT_DOUBLE_EQ(FeVa().Value(), -1000.0 + 3.0 * T);
    EXPECT_FALSE(Gibbs().SetTFM_FunctionData(manager_, feva_, "298.15 -1000+*T; 6000 N", 2));
    EXPECT_NE(printed_.All().find("error parsing polynom, operation cancelled."), std::string::npos);
    EXPECT_DOUBLE_EQ(FeVa().Value(), -1000.0 + 3.0 * T);

    // Kind 4: "0" switches the function off (value 0), any other integer on.
    ASSERT_TRUE(Gibbs().SetTFM_FunctionData(manager_, feva_, "0", 4));
    EXPECT_TRUE(FeVa().disabled);
    EXPECT_EQ(FeVa().Value(), 0.0);
    ASSERT_TRUE(Gibbs().SetTFM_FunctionData(manager_, feva_, " 1 ", 4));
    EXPECT_FALSE(FeVa().disabled);
    EXPECT_DOUBLE_EQ(FeVa().Value(), -1000.0 + 3.0 * T);
    EXPECT_FALSE(Gibbs().SetTFM_FunctionData(manager_, feva_, "yes", 4));
    EXPECT_FALSE(FeVa().disabled);

    for (int kind : {0, 1, 3, 5}) EXPECT_FALSE(Gibbs().SetTFM_FunctionData(manager_, feva_, "1", kind)) << kind;
}

TEST_F(ThermFunctions, AppendingParameters)
{
    CVXDataMgr& data = App().dataMgr;
    TThermFkt placeholder;
    TThermFkt* out = &placeholder;
    ASSERT_EQ(Gibbs().AppendTFM_Parameter("PARAMETER G(BETA,FE;0) 298.15 -9000; 6000 N !", 10, &out), 1);
    EXPECT_EQ(out, nullptr);
    TThermFktMgr* beta = data.GetParameterManager(CVXDataMgr::Thermodynamic, "BETA");
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->GetSize(), 1);

    // Type 11 makes the diffusion kind current; a malformed statement fails.
    EXPECT_EQ(Gibbs().AppendTFM_Parameter("MQ(BETA&FE,FE;0) 298.15 -2.5e5+; 6000 N", 11, nullptr), 0);
    EXPECT_EQ(data.GetCurrentKind(), CVXDataMgr::Diffusion);
    EXPECT_EQ(data.GetPendingFunction(), nullptr);
    EXPECT_NE(printed_.In(vx::io::Message).find("error appending function 'MQ(BETA&FE,FE;0) 298.15 -2.5e5+; 6000 N'"),
              std::string::npos)
        << printed_.All();
}

// ---- user functions ------------------------------------------------------------

class UserFunctions : public UserNamesTest
{
};

TEST_F(UserFunctions, CreateValueRenameRemove)
{
    const SignalCount names(Gibbs(), &CVXGibbs::functionNamesChanged);
    ASSERT_EQ(Gibbs().SetVariableValue("x", 3.0, false), 1);
    ASSERT_EQ(Gibbs().CreateNewFunction("F1", "2*x"), 0);
    ASSERT_EQ(Gibbs().CreateNewFunction("g", "F1+1"), 1);
    EXPECT_EQ(names.count, 2);
    EXPECT_EQ(Gibbs().CreateNewFunction("f1", "1"), -1);
    EXPECT_NE(printed_.In(vx::io::Message).find("Function 'f1' already existing. Choose another name.\n"),
              std::string::npos);
    EXPECT_EQ(Gibbs().CreateNewFunction("h", nullptr), -1);
    EXPECT_EQ(Gibbs().GetNumberOfFunctions(), 2);

    double value = 0.0;
    ASSERT_EQ(Gibbs().GetFunctionValue(1, value), 1);
    EXPECT_EQ(value, 7.0);
    double expression = 0.0;
    ASSERT_EQ(Gibbs().GetCalcVariable("G*10", expression, false, true), 1);
    EXPECT_EQ(expression, 70.0);
    EXPECT_EQ(Gibbs().GetFunctionValue(2, value), 0);
    EXPECT_NE(printed_.In(vx::io::Message).find("invalid index for user function\n"), std::string::npos);

    const char* name = nullptr;
    const char* text = nullptr;
    ASSERT_EQ(Gibbs().GetFunctionDataIndex(0, name, text), 1);
    EXPECT_STREQ(name, "F1");
    EXPECT_STREQ(text, "2*x");
    EXPECT_EQ(Gibbs().GetFunctionDataIndex(-1, name, text), 0);
    EXPECT_NE(printed_.In(vx::io::Message).find("Index out of bounds\n"), std::string::npos);

    // Renaming onto another function's name is accepted; the look-up then
    // finds the lower index.
    ASSERT_EQ(Gibbs().RenameFunction("G", "F1"), 1);
    EXPECT_EQ(names.count, 3);
    EXPECT_EQ(Gibbs().GetFunctionIndex("f1"), 0);
    EXPECT_EQ(Gibbs().RenameFunction("none", "a"), 0);
    EXPECT_NE(printed_.In(vx::io::Message).find("Could not identify function 'none'\n"), std::string::npos);

    ASSERT_EQ(Gibbs().RemoveFunction("F1"), 1);
    EXPECT_EQ(names.count, 4);
    ASSERT_EQ(Gibbs().GetFunctionDataIndex(0, name, text), 1);
    EXPECT_STREQ(text, "F1+1"); // the renamed one moved down
    EXPECT_EQ(Gibbs().RemoveFunction("nothing"), 0);
}

TEST_F(UserFunctions, SetFunctionDataCreatesUpdatesOrRefuses)
{
    // A user or string variable keeps its name: nothing is created.
    ASSERT_EQ(Gibbs().SetVariableString("s", "text"), 1);
    EXPECT_EQ(Gibbs().SetFunctionData("X", "1"), -1);
    EXPECT_EQ(Gibbs().SetFunctionData("S", "1"), -1);
    EXPECT_EQ(Gibbs().GetNumberOfFunctions(), 0);

    ASSERT_EQ(Gibbs().SetFunctionData("area", "4"), 0);
    ASSERT_EQ(Gibbs().SetFunctionData("AREA", "5"), 1); // the name takes the new spelling
    const char* name = nullptr;
    const char* text = nullptr;
    ASSERT_EQ(Gibbs().GetFunctionDataIndex(0, name, text), 1);
    EXPECT_STREQ(name, "AREA");
    EXPECT_STREQ(text, "5");
    EXPECT_EQ(Gibbs().SetFunctionData("area", nullptr), -1);
    EXPECT_EQ(Gibbs().GetFunctionData("unknown", text), 0);
}

TEST_F(UserFunctions, DefaultSystemPrefixFromANode)
{
    CVXGibbs node;
    const SignalCount defaultNames(Gibbs(), &CVXGibbs::functionNamesChanged);
    ASSERT_EQ(node.SetFunctionData("::F1", "1+1"), 0);
    EXPECT_EQ(Gibbs().GetFunctionIndex("F1"), 0);
    EXPECT_EQ(node.GetNumberOfFunctions(), 0);
    EXPECT_EQ(defaultNames.count, 1);

    const char* text = nullptr;
    ASSERT_EQ(node.GetFunctionData("::f1", text), 1);
    EXPECT_STREQ(text, "1+1");
    EXPECT_EQ(node.GetFunctionData("F1", text), 0);
    // The default system's function is valued on the default system.
    double value = 0.0;
    ASSERT_EQ(Gibbs().GetFunctionValue(0, value), 1);
    EXPECT_EQ(value, 2.0);
    EXPECT_EQ(node.RemoveFunction("::F1"), 1);
    EXPECT_EQ(Gibbs().GetNumberOfFunctions(), 0);
}

// ---- global tables and arrays ----------------------------------------------------

class GlobalData : public GibbsTest
{
};

TEST_F(GlobalData, DefaultSystemNamesInLookUpsAndCreations)
{
    CVXGibbs node;
    const SignalCount tables(Gibbs(), &CVXGibbs::tableNamesChanged);
    const SignalCount nodeTables(node, &CVXGibbs::tableNamesChanged);

    // Created from a node, the table lands in the default system.
    ASSERT_EQ(node.CreateNewTable("::T1"), 0);
    EXPECT_EQ(Gibbs().GetTableCount(), 1);
    EXPECT_EQ(node.GetTableCount(), 0);
    EXPECT_EQ(tables.count, 1);
    EXPECT_EQ(nodeTables.count, 0);
    EXPECT_STREQ(Gibbs().GlobalTables[0]->GetName().GetString(), "T1");

    // Look-ups of "::" names answer only on the default system.
    EXPECT_EQ(node.GetTableIndex("::T1"), -2);
    EXPECT_EQ(Gibbs().GetTableIndex("::T1"), 0);
    EXPECT_EQ(Gibbs().GetTableIndex("t1"), 0);
    EXPECT_EQ(node.GetTableIndex("T1"), -1);
    ASSERT_EQ(node.CreateNewGlobalArray("::A1"), 0);
    EXPECT_EQ(node.GetGlobalArrayIndex("::A1"), -2);
    EXPECT_EQ(Gibbs().GetGlobalArrayIndex("::a1"), 0);
    EXPECT_EQ(Gibbs().GetGlobalArrayIndex(nullptr), -1);
}

TEST_F(GlobalData, NamesDifferingInCaseAreDuplicates)
{
    ASSERT_EQ(Gibbs().CreateNewTable("T1"), 0);
    EXPECT_EQ(Gibbs().CreateNewTable("t1"), -1);
    EXPECT_NE(printed_.In(vx::io::Error).find("table with that name already exists, operation cancelled!"),
              std::string::npos);
    ASSERT_EQ(Gibbs().CreateNewGlobalArray("A"), 0);
    EXPECT_EQ(Gibbs().CreateNewGlobalArray("a"), -1);
    EXPECT_NE(printed_.In(vx::io::Error).find("array with that name already exists, operation cancelled!"),
              std::string::npos);
    EXPECT_EQ(Gibbs().GetTableCount(), 1);
    EXPECT_EQ(Gibbs().GetGlobalArrayCount(), 1);
}

TEST_F(GlobalData, SignalsOfCreationAndRemoval)
{
    const SignalCount arrays(Gibbs(), &CVXGibbs::arraysChanged);
    const SignalCount tables(Gibbs(), &CVXGibbs::tableNamesChanged);
    // The first array announces nothing, the second does.
    ASSERT_EQ(Gibbs().CreateNewGlobalArray("A"), 0);
    ASSERT_EQ(Gibbs().CreateNewGlobalArray("B"), 1);
    EXPECT_EQ(arrays.count, 1);

    CVXGibbs node;
    ASSERT_EQ(node.CreateNewTable("own"), 0);
    ASSERT_EQ(node.CreateNewGlobalArray("own"), 0);
    // Pointers of another system are not removed here.
    EXPECT_EQ(Gibbs().RemoveTable(node.GlobalTables[0]), 0);
    EXPECT_EQ(Gibbs().RemoveGlobalArray(node.GlobalArrays[0]), 0);
    EXPECT_EQ(Gibbs().RemoveTable(nullptr), 0);
    EXPECT_EQ(node.GetTableCount(), 1);

    ASSERT_EQ(Gibbs().CreateNewTable("T"), 0);
    EXPECT_EQ(tables.count, 1);
    EXPECT_EQ(Gibbs().RemoveTable(Gibbs().GlobalTables[0]), 1);
    EXPECT_EQ(tables.count, 1); // removing a table emits nothing
    EXPECT_EQ(Gibbs().RemoveGlobalArray(Gibbs().GlobalArrays[0]), 1);
    EXPECT_EQ(arrays.count, 2);
    ASSERT_EQ(Gibbs().GetGlobalArrayCount(), 1);
    EXPECT_STREQ(Gibbs().GlobalArrays[0]->GetName().GetString(), "B");
}

} // namespace
