// The exports that name calculation variables: key and code look-ups, the
// categories and their variables, and wildcard expansion over the indices
// of the current system.
#include "export_fixture.h"

#include "expr/CVXCalcVariableCatalogue.h"
#include "expr/calc_variable_rows.h"
#include "gibbs/thermodynamic_calc_variables.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <string>
#include <vector>

namespace {

using vx::test::ExportTest;
using Catalogue = CVXCalcVariableCatalogue;
namespace calc_code = core::expr::calc_code;

std::vector<std::string> listOf(int count, const char** names)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.emplace_back(names[i]);
    return out;
}

std::vector<std::string> expand(const char* pattern, int position)
{
    int count = -1;
    const char** names = nullptr;
    EXPECT_TRUE(VXC_ExpandVariableWildcards(pattern, position, &count, &names)) << pattern;
    return listOf(count, names);
}

// Rows of index kinds the built-in catalogue does not use, registered once
// for this program; each always values to 0.
constexpr int kTwoNumbers = 990101;
constexpr int kSoluteNumber = 990102;
constexpr int kElementNumber = 990103;

void registerTestRows()
{
    static const bool registered = [] {
        static constexpr Catalogue::Record rows[] = {
            {"ZZTEST_TWO_NUMBERS", kTwoNumbers, 200, {1, 1, 40}, "test", "", Catalogue::UnitNone, 2.5, 7.0},
            {"ZZTEST_SOLUTES", kSoluteNumber, 200, {22, 40}, "test", "", Catalogue::UnitNone, 0, 0},
            {"ZZTEST_ELEMENT_NUMBER", kElementNumber, 200, {31, 40}, "test", "", Catalogue::UnitNone, 0, 0},
        };
        Catalogue::instance().RegisterRows("variable name exports test", rows);
        return true;
    }();
    (void)registered;
}

class VariableNameExports : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        registerTestRows();
        ASSERT_TRUE(ReadThroughExports(vx::test::lensFixturePath(), "A")) << printed_.All();
        ASSERT_EQ(LensEquilibrium(1300.0, 0.5), 0) << printed_.All();
    }
};

TEST_F(VariableNameExports, KeysAndCodesMapBothWays)
{
    struct Case
    {
        const char* name;
        int code;
    };
    const Case cases[] = {
        {"T", calc_code::T},
        {"t", calc_code::T},
        {"x$LIQUID$A", calc_code::X},
        {"TB", calc_code::TB}, // the longer key, not T
        {"TQ", 0},             // a key followed by another letter is not that key
        {"BATCH_IT", 0},       // shorter than the keys it begins
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(VXC_VariableCode(c.name), c.code) << c.name;
    EXPECT_EQ(VXC_VariableCode(nullptr), 0);
    EXPECT_STREQ(VXC_VariableName(calc_code::X), "X");
    EXPECT_EQ(VXC_VariableName(-4711), nullptr);
}

TEST_F(VariableNameExports, ThirtyCategoriesInTheirOrder)
{
    EXPECT_EQ(VXC_GetNumVariableCategories(), 30);
    const std::array<std::pair<int, const char*>, 3> probes = {
        {{0, "variables"}, {10, "chemical potentials"}, {29, "simple-mse"}}};
    const std::array<int, 3> codes = {105, 40, 910};
    for (size_t i = 0; i < probes.size(); ++i) {
        int code = -1;
        const char* title = nullptr;
        ASSERT_TRUE(VXC_GetVariableCategory(probes[i].first, &code, &title));
        EXPECT_EQ(code, codes[i]);
        EXPECT_STREQ(title, probes[i].second);
    }
    for (const int index : {-1, 30}) {
        int code = -1;
        EXPECT_FALSE(VXC_GetVariableCategory(index, &code, nullptr)) << index;
        EXPECT_EQ(code, -1);
    }
}

TEST_F(VariableNameExports, CategoryListsCarryOneWildcardPerIndex)
{
    int count = 0;
    const char** names = nullptr;
    ASSERT_TRUE(VXC_GetCategoryVariables(10, &count, &names));
    const std::vector<std::string> fractions = listOf(count, names);
    EXPECT_NE(std::find(fractions.begin(), fractions.end(), "F$*"), fractions.end());
    for (const std::string& name : fractions) {
        const size_t dollar = name.find('$');
        const Catalogue::Record* record = Catalogue::instance().FindByName(name.substr(0, dollar).c_str());
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->category, 10);
        std::string expected = record->key;
        for (int i = 0; i < record->IndexCount(); ++i) expected += "$*";
        EXPECT_EQ(name, expected);
    }
    ASSERT_TRUE(VXC_GetCategoryVariables(11, &count, &names));
    const std::vector<std::string> composition = listOf(count, names);
    EXPECT_NE(std::find(composition.begin(), composition.end(), "X$*$*"), composition.end());
    ASSERT_TRUE(VXC_GetCategoryVariables(-77, &count, &names));
    EXPECT_EQ(count, 0);
}

TEST_F(VariableNameExports, PhaseThenElementExpansion)
{
    EXPECT_EQ(expand("X$*$*", 0), (std::vector<std::string>{"X$LIQUID$*", "X$SOLID$*"}));
    // Only the names that value are kept; the lens values every element.
    std::vector<std::string> expected;
    for (int i = 0; i < VXC_GetNumElements(); ++i) {
        const std::string name = std::string("X$LIQUID$") + VXC_GetElement(i);
        if (VXC_GetCalcVariable(name.c_str(), nullptr, true, true)) expected.push_back(name);
    }
    EXPECT_GE(expected.size(), 2u);
    EXPECT_EQ(expand("X$LIQUID$*", 0), expected);
    // A later "*" keeps every text open.
    EXPECT_EQ(expand("X$*$*", 1).size(), static_cast<size_t>(VXC_GetNumElements()));
}

TEST_F(VariableNameExports, IndexKindsFillTheirTexts)
{
    EXPECT_EQ(expand("ZZTEST_TWO_NUMBERS$*$*$*", 0), (std::vector<std::string>{"ZZTEST_TWO_NUMBERS$2.5$*$*"}));
    EXPECT_EQ(expand("ZZTEST_TWO_NUMBERS$2.5$*$*", 0), (std::vector<std::string>{"ZZTEST_TWO_NUMBERS$2.5$7$*"}));
    // Every element but the reference element A, the vacancy included, then "SV".
    std::vector<std::string> solutes;
    std::vector<std::string> elements;
    for (int i = 0; i < VXC_GetNumElements(); ++i) {
        if (i == VXC_GetReferenceElementIndex()) continue;
        elements.emplace_back(VXC_GetElement(i));
        solutes.push_back("ZZTEST_SOLUTES$" + elements.back() + "$*");
    }
    solutes.push_back("ZZTEST_SOLUTES$SV$*");
    EXPECT_EQ(expand("ZZTEST_SOLUTES$*$*", 0), solutes);
    // Number by number, each with every solute.
    std::vector<std::string> numbered;
    for (int number = 0; number <= 4; ++number)
        for (const std::string& element : elements)
            numbered.push_back("ZZTEST_ELEMENT_NUMBER$" + element + "$" + std::to_string(number) + "$*");
    EXPECT_EQ(expand("ZZTEST_ELEMENT_NUMBER$*$*", 0), numbered);
}

TEST_F(VariableNameExports, BadPatternsLeaveTheListAsItWas)
{
    int count = -1;
    const char** names = nullptr;
    ASSERT_TRUE(VXC_ExpandVariableWildcards("F$*", 0, &count, &names));
    const std::vector<std::string> before = listOf(count, names);
    for (const auto& [pattern, position] : {std::pair{"NO_SUCH_KEY$*", 0}, {"F$*", 1}, {"X$*", 1}, {"X$$*", 1},
                                            {"F$LIQUID", 0}, {"GM", 0}}) {
        int otherCount = -1;
        EXPECT_FALSE(VXC_ExpandVariableWildcards(pattern, position, &otherCount, &names)) << pattern;
        EXPECT_EQ(otherCount, -1) << pattern;
    }
    EXPECT_EQ(listOf(count, names), before);
}

TEST_F(VariableNameExports, NoPhasesGiveAnEmptyList)
{
    App().ResetKernel();
    int count = -1;
    const char** names = nullptr;
    EXPECT_TRUE(VXC_ExpandVariableWildcards("F$*", 0, &count, &names));
    EXPECT_EQ(count, 0);
}

TEST_F(VariableNameExports, EvaluationFollowsTheOptions)
{
    double value = 0.0;
    EXPECT_TRUE(VXC_GetCalcVariable("T", &value, true, true));
    EXPECT_DOUBLE_EQ(value, 1300.0);
    EXPECT_FALSE(VXC_GetCalcVariable("2*T", &value, true, true));
    EXPECT_TRUE(VXC_GetCalcVariable("2*T", &value, false, true));
    EXPECT_DOUBLE_EQ(value, 2600.0);
    printed_.Clear();
    value = -1.0;
    EXPECT_FALSE(VXC_GetCalcVariable("NO_SUCH_KEY$X", &value, true, true));
    EXPECT_EQ(value, -1.0);
    EXPECT_EQ(printed_.All(), "");
    EXPECT_DOUBLE_EQ(VXC_GetVXVariable("TB"), 1300.0);
}

} // namespace
