#include "expr_fixture.h"

#include "expr/CVXCalcVariableCatalogue.h"
#include "expr/CVXParseVariable.h"
#include "expr/calc_variable_rows.h"
#include "expr/evaluate_text.h"
#include "expr/hooks.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vx::test {
namespace {

using Catalogue = CVXCalcVariableCatalogue;

// A system whose temperature the test rows read, so that a "::" descriptor
// shows which system valued it.
class TestSystem : public FakeContext
{
public:
    using FakeContext::FakeContext;
    double kelvin = 300.0;
};

// What the mole-fraction getter saw last.
struct SeenByGetter
{
    bool weight = false;
    CVXPhase* phase = nullptr;
    int element = -1;
    core::expr::EvalIndices indices;
};
SeenByGetter seen;

// Opaque phase handles: descriptors only keep and compare them.
int fccPhase = 0;
CVXPhase* const kFcc = reinterpret_cast<CVXPhase*>(&fccPhase);

// Rows of the tests' own, under codes no owner uses, registered once per process.
void registerTestRows()
{
    static const bool registered = [] {
        static constexpr Catalogue::Record rows[] = {
            {"TEST_T", 90001, 35, {}, "temperature of the test system", "CF", Catalogue::UnitTemperature, 0, 0},
            {"TEST_X", 90002, 11, {Catalogue::AnyPhase, Catalogue::Element}, "mole fraction", "WP",
             Catalogue::UnitFraction, 0, 0},
            {"TEST_PD_RAD", 90003, 150, {Catalogue::PrecipitationDomain}, "radius in a domain", "", Catalogue::UnitNone, 0, 0},
            {"TEST_NOGETTER", 90004, 1, {}, "a row nobody values", "", Catalogue::UnitNone, 0, 0},
            {"TEST_VOL", 90005, 20, {}, "volume or mass", "WVK", Catalogue::UnitNone, 0, 0},
            {"TEST_NUM", 90006, 1, {Catalogue::Number, Catalogue::Number}, "two numbers", "", Catalogue::UnitNone, 1e-9, 2},
        };
        Catalogue& catalogue = Catalogue::instance();
        catalogue.RegisterRows("tests", rows);
        catalogue.SetGetter(
            90001,
            [](core::expr::EvaluationContext& context, const CVXParseVariable&, const core::expr::EvalIndices&,
               double& value) {
                value = static_cast<TestSystem&>(context).kelvin;
                return true;
            },
            "tests");
        catalogue.SetGetter(
            90002,
            [](core::expr::EvaluationContext&, const CVXParseVariable& variable,
               const core::expr::EvalIndices& indices, double& value) {
                seen = {variable.FlagW, variable.Phase.unchecked(), variable.Element, indices};
                if (!variable.Phase) return false;
                value = variable.FlagW ? 0.2 : 0.25;
                return true;
            },
            "tests");
        catalogue.SetGetter(
            90003,
            [](core::expr::EvaluationContext&, const CVXParseVariable& variable, const core::expr::EvalIndices&,
               double& value) {
                value = 1e-9 * (variable.Domain + 1);
                return true;
            },
            "tests");
        return true;
    }();
    (void)registered;
}

class CalcVariables : public ExprTest
{
protected:
    void SetUp() override
    {
        ExprTest::SetUp();
        registerTestRows();
        system.phases["FCC_A1"] = kFcc;
        system.indices[{Catalogue::Element, "NI"}] = 2;
        system.indices[{Catalogue::PrecipitationDomain, "P1"}] = 3;
    }

    void TearDown() override
    {
        for (auto module : {core::expr::VariableModule::Cell, core::expr::VariableModule::MonteCarlo,
                            core::expr::VariableModule::Region})
            core::expr::setVariableHandOver(module, {});
        ExprTest::TearDown();
    }

    TestSystem system;
};

// --- Descriptors -----------------------------------------------------------

struct ValueCase
{
    const char* text;
    double value;
};

TEST_F(CalcVariables, DescriptorsParseAndValueWithUnits)
{
    TestSystem defaults;
    defaults.kelvin = 1000.0;
    core::expr::setDefaultContext(&defaults);
    const ValueCase cases[] = {
        {"TEST_T", 300.0},
        // 300 K is 26.85 degC and 80.33 degF.
        {"test_t$c", 26.85},
        {"TEST_T$F", 80.33},
        {"TEST_X$FCC_A1$NI", 0.25},
        // P gives percent of a fraction row.
        {"TEST_X$fcc_a1$ni$p", 25.0},
        {"TEST_X$FCC_A1$NI$wp", 20.0},
        {"TEST_X$FCC_A1$NI$PW", 20.0},
        {"*x*TEST_T$C", 26.85},
        {"::TEST_T", 1000.0},
        {"::TEST_T$c", 726.85},
        {"%0%TEST_PD_RAD$P1", 4e-9},
        {"TEST_T$%.3f", 300.0},
        {"TEST_X$FCC_A1$NI$wp$%+12.4e %%", 20.0},
    };
    for (const ValueCase& c : cases) {
        CVXParseVariable variable(&system);
        ASSERT_TRUE(variable.ParseDescriptor(c.text)) << c.text << ": " << TakeMessages().toStdString();
        double value = -1.0;
        ASSERT_TRUE(variable.GetValue(value)) << c.text;
        EXPECT_NEAR(value, c.value, 1e-12 * std::fabs(c.value)) << c.text;
    }
    EXPECT_EQ(TakeMessages(), QString());
}

TEST_F(CalcVariables, DescriptorFieldsCarryWhatTheTextSays)
{
    CVXParseVariable variable(&system);
    ASSERT_TRUE(variable.ParseDescriptor("*y*TEST_X$FCC_A1$NI$wp$%.3f"));
    EXPECT_EQ(variable.Kind, CVXParseVariable::KindCatalogue);
    EXPECT_EQ(variable.Axis, CVXParseVariable::AxisY);
    EXPECT_EQ(variable.Code, 90002);
    EXPECT_TRUE(variable.Phase == kFcc);
    EXPECT_EQ(variable.Element, 2);
    EXPECT_TRUE(variable.FlagW && variable.FlagP);
    EXPECT_FALSE(variable.FlagC || variable.FlagF || variable.FlagV || variable.FlagK);
    EXPECT_TRUE(variable.OwnFormat);
    EXPECT_STREQ(variable.Format.GetString(), "%.3f");
    EXPECT_STREQ(variable.Text.GetString(), "*y*TEST_X$FCC_A1$NI$wp$%.3f");

    // The getter gets W and the evaluation's index slots; P is applied after it.
    double value = 0.0;
    ASSERT_TRUE(variable.GetValue(value, false, {4, 7}));
    EXPECT_TRUE(seen.weight);
    EXPECT_EQ(seen.phase, kFcc);
    EXPECT_EQ(seen.element, 2);
    EXPECT_EQ(seen.indices.index1, 4);
    EXPECT_EQ(seen.indices.index2, 7);
    EXPECT_DOUBLE_EQ(value, 20.0);

    ASSERT_TRUE(variable.ParseDescriptor("%12%TEST_PD_RAD$p1"));
    EXPECT_EQ(variable.ClassIndex, 12);
    EXPECT_EQ(variable.Domain, 3);
    EXPECT_FALSE(variable.OwnFormat); // a new parse starts from a reset record

    // Both kind-1 positions: numbers in the C locale, also non-integral ones.
    ASSERT_TRUE(variable.ParseDescriptor("TEST_NUM$1e-9$2"));
    EXPECT_DOUBLE_EQ(variable.Number, 1e-9);
    EXPECT_DOUBLE_EQ(variable.Number1, 2.0);
    EXPECT_EQ(variable.Index1, 2);
}

TEST_F(CalcVariables, ShippedTemperatureRowTakesItsUnitFlags)
{
    CVXParseVariable variable(&system);
    ASSERT_TRUE(variable.ParseDescriptor("T$c"));
    EXPECT_TRUE(variable.FlagC);
    EXPECT_EQ(variable.Code, core::expr::calc_code::T);
    ASSERT_TRUE(variable.ParseDescriptor("T$F"));
    EXPECT_TRUE(variable.FlagF);
    // An excess temperature is a difference; it takes no conversion.
    EXPECT_FALSE(variable.ParseDescriptor("TE$c", true));
}

struct RefusedCase
{
    const char* text;
    const char* reason; // the end of the message
};

TEST_F(CalcVariables, BadDescriptorsAreRefusedWithTheirReason)
{
    const RefusedCase cases[] = {
        {"NO_SUCH_KEY", "no calculation variable is named 'NO_SUCH_KEY'"},
        {"TEST_X$FCC_A1", "'TEST_X' takes 2 indices and then at most the flags"},
        {"TEST_T$c$c", "'TEST_T' takes 0 indices and then at most the flags"},
        {"TEST_X$BCC_A2$NI", "index 1 'BCC_A2': no such phase"},
        {"TEST_X$FCC_A1$XX", "index 2 'XX': unknown here"},
        {"TEST_X$$NI", "index 1 '': empty"},
        {"TEST_NUM$1,5$2", "index 1 '1,5': not a number"},
        {"TEST_X$FCC_A1$NI$c", "flag 'c' is not allowed (allowed: 'WP')"},
        {"TEST_X$FCC_A1$NI$wW", "flag 'W' is given twice"},
        {"TEST_X$FCC_A1$NI$q", "flag 'q' is not allowed (allowed: 'WP')"},
        {"TEST_VOL$vk", "flags V and K exclude each other"},
        {"TEST_T$cf", "flags C and F exclude each other"},
        {"TEST_T$", "empty flags"},
        {"%x%TEST_T", "a size class is written %n% with a number n"},
        {"%3TEST_T", "a size class is written %n% with a number n"},
        // The format tail is printed with one double: nothing else may reach printf.
        {"TEST_T$%n", "output format '%n' is not one number conversion"},
        {"TEST_T$%s", "output format '%s' is not one number conversion"},
        {"TEST_T$%*d", "output format '%*d' is not one number conversion"},
        {"TEST_T$%123f", "output format '%123f' is not one number conversion"},
        {"TEST_T$%d", "output format '%d' is not one number conversion"},
        {"TEST_T$%.123f", "output format '%.123f' is not one number conversion"},
        {"TEST_T$%f %g", "output format '%f %g' is not one number conversion"},
        {"TEST_T$%%", "output format '%%' is not one number conversion"},
        {"TEST_T$%", "output format '%' is not one number conversion"},
    };
    for (const RefusedCase& c : cases) {
        CVXParseVariable variable(&system);
        EXPECT_FALSE(variable.ParseDescriptor(c.text, true)) << c.text;
        EXPECT_EQ(TakeMessages(), QString()) << c.text;
        EXPECT_FALSE(variable.ParseDescriptor(c.text)) << c.text;
        EXPECT_EQ(TakeMessages(), QStringLiteral("*** warning *** cannot parse calculation variable '%1': %2\n")
                                      .arg(QString::fromUtf8(c.text), QString::fromUtf8(c.reason)))
            << c.text;
    }
}

TEST_F(CalcVariables, RowWithoutGetterFailsCleanly)
{
    CVXParseVariable variable(&system);
    ASSERT_TRUE(variable.ParseDescriptor("test_nogetter"));
    double value = -7.0;
    EXPECT_FALSE(variable.GetValue(value, true));
    EXPECT_EQ(TakeMessages(), QString());
    EXPECT_FALSE(variable.GetValue(value));
    EXPECT_EQ(TakeMessages(),
              QStringLiteral("*** warning *** calculation variable 'TEST_NOGETTER' has no value in this build\n"));
    EXPECT_EQ(value, -7.0);
}

TEST_F(CalcVariables, UserVariablesAndFunctionsAreDescriptorsToo)
{
    TestSystem defaults;
    core::expr::setDefaultContext(&defaults);
    defaults.variables["x"] = 4.0;
    defaults.SetFunction("F1", "x*2");
    system.variables["y"] = 1.5;

    const ValueCase cases[] = {{"::F1", 8.0}, {"::x", 4.0}, {"Y", 1.5}, {"y$%.2f", 1.5}};
    for (const ValueCase& c : cases) {
        CVXParseVariable variable(&system);
        ASSERT_TRUE(variable.ParseDescriptor(c.text)) << c.text;
        double value = 0.0;
        ASSERT_TRUE(variable.GetValue(value)) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }

    // Read again at each evaluation: a changed or vanished variable shows.
    CVXParseVariable variable(&system);
    ASSERT_TRUE(variable.ParseDescriptor("y"));
    EXPECT_EQ(variable.Kind, CVXParseVariable::KindUserVariable);
    system.variables["y"] = 2.5;
    double value = 0.0;
    ASSERT_TRUE(variable.GetValue(value));
    EXPECT_EQ(value, 2.5);
    system.variables.erase("y");
    EXPECT_FALSE(variable.GetValue(value));

    // A built-in hides a user variable of the same name.
    defaults.builtIns["current_year"] = 2024;
    system.variables["current_year"] = 1;
    EXPECT_FALSE(variable.ParseDescriptor("current_year", true));
}

TEST_F(CalcVariables, ModuleTextsGoToTheirHooks)
{
    CVXParseVariable variable(&system);
    // Without the module its names stay unresolved, silently.
    EXPECT_FALSE(variable.ParseDescriptor("_Cabc"));
    EXPECT_EQ(TakeMessages(), QString());

    static std::string parsedText;
    static int valuedIndex = 0;
    core::expr::VariableHandOver cell;
    cell.parse = [](const char** text, CVXParseVariable* descriptor, int) {
        parsedText = *text;
        descriptor->Code = 7;
        descriptor->Cell = 5;
        descriptor->FlagP = true; // the module's own flag: the core converts nothing
        return 1;
    };
    cell.value = [](CVXParseVariable* descriptor, int index, double* value) {
        valuedIndex = index;
        *value = 0.5 * descriptor->Code;
        return 1;
    };
    core::expr::setVariableHandOver(core::expr::VariableModule::Cell, cell);

    ASSERT_TRUE(variable.ParseDescriptor("_cabc$FE"));
    EXPECT_EQ(parsedText, "_cabc$FE");
    EXPECT_EQ(variable.Kind, CVXParseVariable::KindModule);
    EXPECT_TRUE(variable.CellModule);
    double value = 0.0;
    ASSERT_TRUE(variable.GetValue(value));
    EXPECT_EQ(value, 3.5);
    EXPECT_EQ(valuedIndex, 5);

    // "_M" needs its own module; "_C" alone is too short to be handed over.
    EXPECT_FALSE(variable.ParseDescriptor("_Mabc", true));
    EXPECT_FALSE(variable.ParseDescriptor("_C", true));
    EXPECT_EQ(parsedText, "_cabc$FE");
}

TEST_F(CalcVariables, ExpressionOptionHoldsTheTextWithMarker9999)
{
    CVXParseVariable variable(&system);
    EXPECT_FALSE(variable.ParseDescriptor("TEST_T*2+1", true));
    ASSERT_TRUE(variable.ParseDescriptor("TEST_T*2+1$%.1f", false, true));
    EXPECT_EQ(variable.Kind, CVXParseVariable::KindExpression);
    EXPECT_EQ(variable.ExpressionCode, CVXParseVariable::kExpressionMarker);
    EXPECT_EQ(variable.ExpressionCode, 9999);
    EXPECT_STREQ(variable.Format.GetString(), "%.1f");
    double value = 0.0;
    ASSERT_TRUE(variable.GetValue(value));
    EXPECT_EQ(value, 601.0);
    EXPECT_EQ(TakeMessages(), QString());

    // A descriptor stays a descriptor; a text that is neither fails.
    ASSERT_TRUE(variable.ParseDescriptor("TEST_T", false, true));
    EXPECT_EQ(variable.ExpressionCode, 0);
    EXPECT_FALSE(variable.ParseDescriptor("TEST_T*", true, true));
}

TEST_F(CalcVariables, ConstructionResetAndCopy)
{
    const CVXParseVariable fresh(&system);
    EXPECT_EQ(fresh.Gibbs, &system);
    EXPECT_EQ(fresh.Function.GetContext(), &system);
    EXPECT_EQ(fresh.Kind, 0);
    EXPECT_EQ(fresh.Code, 0);
    EXPECT_EQ(fresh.Role, 0);
    EXPECT_EQ(fresh.Region, nullptr);
    for (int index : {fresh.Element, fresh.Element1, fresh.Domain, fresh.Buffer, fresh.Table, fresh.Array,
                      fresh.Index, fresh.Index1, fresh.ClassIndex, fresh.Cell})
        EXPECT_EQ(index, -1);
    EXPECT_TRUE(fresh.Phase.isNull() && fresh.Phase1.isNull());
    EXPECT_FALSE(fresh.Default || fresh.OwnFormat || fresh.FlagW);

    CVXParseVariable variable(&system);
    ASSERT_TRUE(variable.ParseDescriptor("TEST_X$FCC_A1$NI$p"));
    CVXParseVariable copy(variable);
    CVXParseVariable assigned;
    assigned = variable;
    variable.Reset();
    EXPECT_EQ(variable.Kind, 0);
    EXPECT_TRUE(variable.Phase.isNull());
    EXPECT_EQ(variable.Element, -1);
    EXPECT_FALSE(variable.FlagP);
    EXPECT_STREQ(variable.Text.GetString(), "TEST_X$FCC_A1$NI$p");
    for (const CVXParseVariable* c : {&copy, &assigned}) {
        double value = 0.0;
        ASSERT_TRUE(c->GetValue(value));
        EXPECT_DOUBLE_EQ(value, 25.0);
        EXPECT_TRUE(c->Phase == kFcc);
        EXPECT_EQ(c->Gibbs, &system);
    }

    // Expression descriptors copy their expression.
    ASSERT_TRUE(variable.ParseDescriptor("TEST_T/3", false, true));
    assigned = variable;
    double value = 0.0;
    ASSERT_TRUE(assigned.GetValue(value));
    EXPECT_DOUBLE_EQ(value, 100.0);

    // Arrays of descriptors bound to one system.
    const std::vector<CVXParseVariable> array = CVXParseVariable::MakeArray(3, &system);
    ASSERT_EQ(array.size(), 3u);
    EXPECT_EQ(array[2].Gibbs, &system);
    EXPECT_TRUE(CVXParseVariable::MakeArray(-1, &system).empty());
}

TEST_F(CalcVariables, PhaseReferencesAreTrackedAndNamed)
{
    CVXParseVariable variable(&system);
    ASSERT_TRUE(variable.ParseDescriptor("TEST_X$FCC_A1$NI"));
    EXPECT_EQ(common::null::Tracker<CVXPhase>::trackerNames(kFcc).count(QStringLiteral("variable parser: ")), 1);
    // The phase dies: the descriptor fails instead of reading a dangling phase.
    common::null::Tracker<CVXPhase>::invalidateAll(kFcc);
    double value = -1.0;
    EXPECT_FALSE(variable.GetValue(value, true));
    EXPECT_EQ(value, -1.0);
}

TEST_F(CalcVariables, NullSystemOrTextParsesNothing)
{
    CVXParseVariable unbound;
    EXPECT_FALSE(unbound.ParseDescriptor("TEST_T"));
    CVXParseVariable variable(&system);
    EXPECT_FALSE(variable.ParseDescriptor(nullptr));
    // "::" without a default system.
    EXPECT_FALSE(variable.ParseDescriptor("::TEST_T", true));
    EXPECT_TRUE(CVXParseVariable::Parse(&system, "TEST_T", unbound));
    EXPECT_EQ(unbound.Gibbs, &system);
}

// --- EvaluateText ----------------------------------------------------------

TEST_F(CalcVariables, EvaluateTextTriesDescriptorThenExpression)
{
    using core::expr::EvaluateText;
    system.variables["x"] = 2.0;
    struct Case
    {
        const char* text;
        bool namesOnly;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"TEST_T$c", true, true, 26.85},
        {"x", true, true, 2.0},
        {"TEST_T$c+x", false, true, 28.85},
        {"TEST_T$c+x", true, false, 0.0},
        {"2*3", false, true, 6.0},
        {"2*3", true, false, 0.0},
        {"TEST_NOGETTER", false, false, 0.0},
        {"TEST_X$FCC_A1", false, false, 0.0},
        {"1+", false, false, 0.0},
    };
    for (const Case& c : cases) {
        double value = -7.0;
        EXPECT_EQ(EvaluateText(&system, c.text, value, c.namesOnly, true), c.ok) << c.text;
        EXPECT_NEAR(value, c.ok ? c.value : -7.0, 1e-12) << c.text;
    }
    EXPECT_EQ(TakeMessages(), QString());

    double value = -7.0;
    EXPECT_FALSE(EvaluateText(nullptr, "1", value, false, true));
    EXPECT_FALSE(EvaluateText(&system, nullptr, value, false, true));
    EXPECT_EQ(value, -7.0);

    // With expressions allowed the descriptor parser keeps still; names only, it speaks.
    ASSERT_TRUE(EvaluateText(&system, "2*3", value, false, false));
    EXPECT_EQ(TakeMessages(), QString());
    EXPECT_FALSE(EvaluateText(&system, "2*3", value, true, false));
    EXPECT_EQ(TakeMessages(), QStringLiteral("*** warning *** cannot parse calculation variable '2*3': "
                                             "no calculation variable is named '2*3'\n"));
}

// --- Catalogue -------------------------------------------------------------

TEST(CalcVariableCatalogue, FindsRowsByNameIgnoringCaseAndByCode)
{
    const Catalogue& catalogue = Catalogue::instance();
    struct Batch
    {
        const char* key;
        int code;
        const char* description;
    };
    const Batch rows[] = {
        {"BATCH_ITER_1", 3030, "Current iteration in batch processing of first dimension"},
        {"BATCH_ITER_2", 3031, "Current iteration in batch processing of second dimension"},
        {"BATCH_ITER_3", 3032, "Current iteration in batch processing of third dimension"},
        {"BATCH_VALUE_1", 3040, "Current value in batch processing of first dimension"},
        {"BATCH_VALUE_2", 3041, "Current value in batch processing of second dimension"},
        {"BATCH_VALUE_3", 3042, "Current value in batch processing of third dimension"},
    };
    for (const Batch& b : rows) {
        std::string lower = b.key;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const Catalogue::Record* byName = catalogue.FindByName(lower.c_str());
        ASSERT_NE(byName, nullptr) << b.key;
        EXPECT_EQ(byName->code, b.code);
        EXPECT_STREQ(byName->description, b.description);
        EXPECT_EQ(catalogue.FindByCode(b.code), byName);
    }
    EXPECT_EQ(catalogue.FindByName("BATCH_ITER"), nullptr); // whole keys only
    EXPECT_EQ(catalogue.FindByName(""), nullptr);
    EXPECT_EQ(catalogue.FindByName(nullptr), nullptr);
    EXPECT_EQ(catalogue.FindByCode(-5), nullptr);
    EXPECT_EQ(catalogue.FindByName("xn")->indexKinds[0], Catalogue::Element);
}

TEST(CalcVariableCatalogue, ConstantsHaveTheirPublishedValues)
{
    TestSystem system;
    double pi = 0.0, na = 0.0, kb = 0.0, r = 0.0, ec = 0.0;
    ASSERT_TRUE(core::expr::EvaluateText(&system, "PI", pi, true, true));
    ASSERT_TRUE(core::expr::EvaluateText(&system, "Na", na, true, true));
    ASSERT_TRUE(core::expr::EvaluateText(&system, "kb", kb, true, true));
    ASSERT_TRUE(core::expr::EvaluateText(&system, "R", r, true, true));
    ASSERT_TRUE(core::expr::EvaluateText(&system, "ec", ec, true, true));
    EXPECT_EQ(pi, M_PI);
    // CODATA 1998 values: R = NA kB holds to the digits given.
    EXPECT_EQ(na, 6.02214199e23);
    EXPECT_EQ(kb, 1.3806503e-23);
    EXPECT_NEAR(r, na * kb, 1e-12 * r);
    EXPECT_EQ(ec, 1.602176565e-19);
    EXPECT_EQ(Catalogue::instance().FindByName("pi")->category, 100);
}

TEST(CalcVariableCatalogue, DuplicatesThrowNamingBothOwnersAndAddNothing)
{
    registerTestRows();
    Catalogue& catalogue = Catalogue::instance();
    const int count = catalogue.GetCount();
    const auto refused = [&](std::initializer_list<Catalogue::Record> rows, const char* first) {
        try {
            catalogue.RegisterRows("late-owner", std::span(rows.begin(), rows.size()));
        } catch (const CatalogueRegistrationError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("late-owner"), std::string::npos) << what;
            EXPECT_NE(what.find(first), std::string::npos) << what;
            return true;
        }
        return false;
    };
    EXPECT_TRUE(refused({{"batch_iter_1", 95001, 1, {}, "", "", 0, 0, 0}}, "'expressions'"));
    EXPECT_TRUE(refused({{"NEW_KEY", 3030, 1, {}, "", "", 0, 0, 0}}, "'expressions'"));
    // A good row before the bad one is not kept either.
    EXPECT_TRUE(refused({{"NEW_A", 95002, 1, {}, "", "", 0, 0, 0}, {"new_a", 95003, 1, {}, "", "", 0, 0, 0}},
                        "'late-owner'"));
    EXPECT_EQ(catalogue.GetCount(), count);
    EXPECT_EQ(catalogue.FindByName("NEW_A"), nullptr);

    const auto getter = [](core::expr::EvaluationContext&, const CVXParseVariable&, const core::expr::EvalIndices&,
                           double&) { return false; };
    try {
        catalogue.SetGetter(90001, getter, "late-owner");
        ADD_FAILURE() << "a second getter was accepted";
    } catch (const CatalogueRegistrationError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("'late-owner'"), std::string::npos) << what;
        EXPECT_NE(what.find("'tests'"), std::string::npos) << what;
    }
    EXPECT_THROW(catalogue.SetGetter(95999, getter, "late-owner"), CatalogueRegistrationError);
    EXPECT_THROW(catalogue.SetGetter(90004, {}, "late-owner"), CatalogueRegistrationError);
}

TEST(CalcVariableCatalogue, ThirtyCategoriesCoverEveryRow)
{
    const auto categories = Catalogue::Categories();
    ASSERT_EQ(categories.size(), 30u);
    EXPECT_STREQ(categories[0].title, "variables");
    EXPECT_EQ(categories[0].code, 105);
    EXPECT_STREQ(categories[1].title, "functions");
    EXPECT_EQ(categories[1].code, 107);
    EXPECT_STREQ(categories[17].title, "prec_domain grain distr.");
    EXPECT_EQ(categories[17].code, 66);
    EXPECT_STREQ(categories[29].title, "simple-mse");
    EXPECT_EQ(categories[29].code, 910);

    QSet<int> codes;
    for (const Catalogue::Category& c : categories) codes.insert(c.code);
    EXPECT_EQ(codes.size(), 30);

    // Every row sits in a listed category (105 and 107 hold no rows), and a
    // unit flag only where its conversion applies: C or F on a row that is not
    // a temperature, or P on one that is not a fraction, would be ignored.
    const Catalogue& catalogue = Catalogue::instance();
    for (int i = 0; i < catalogue.GetCount(); ++i) {
        const Catalogue::Record& row = catalogue.GetRecord(i);
        if (std::strncmp(row.key, "TEST_", 5) == 0) continue;
        EXPECT_TRUE(codes.contains(row.category) && row.category != 105 && row.category != 107) << row.key;
        const bool temperature = row.unit == Catalogue::UnitTemperature;
        EXPECT_EQ(std::strchr(row.flags, 'C') != nullptr, temperature) << row.key;
        EXPECT_EQ(std::strchr(row.flags, 'F') != nullptr, temperature) << row.key;
        EXPECT_EQ(std::strchr(row.flags, 'P') != nullptr, row.unit == Catalogue::UnitFraction) << row.key;
        EXPECT_EQ(std::strspn(row.flags, "CFWPVK"), std::strlen(row.flags)) << row.key;
    }
}

} // namespace
} // namespace vx::test
