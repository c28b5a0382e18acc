// "set-step-option": what each option stores in the step settings, the
// refusals that leave every setting as it was, and the range whose number of
// values follows the stored step type.
#include "command_line_fixture.h"

#include "api/vx_core.h"
#include "commands/core/option_suggestions.h"
#include "parser/Command.h"
#include "parser/Variable.h"
#include "parser/container/OneOfContainer.h"

#include <QString>

#include <vector>

namespace {

using vx::test::CommandLineTest;

constexpr int kStepType = 204;
constexpr int kStepFlags = 215;
constexpr int kScheilType = 100;

int IntSetting(int code)
{
    int value = -12345;
    EXPECT_TRUE(VXC_GetGlobalParameter(code, &value)) << code;
    return value;
}

double DoubleSetting(int code)
{
    double value = -12345.0;
    EXPECT_TRUE(VXC_GetGlobalDoubleParameter(code, &value)) << code;
    return value;
}

void* HandleSetting(int code)
{
    void* value = nullptr;
    EXPECT_TRUE(VXC_GetGlobalHandleParameter(code, &value)) << code;
    return value;
}

std::vector<int> BackDiffusion()
{
    void* flags = HandleSetting(310);
    const int* values = static_cast<const int*>(flags);
    return values ? std::vector<int>(values, values + VXC_GetNumElements()) : std::vector<int>{};
}

// Every step setting the command writes, for before-and-after comparisons.
struct Settings
{
    int type, flags, element;
    double start, stop, width, scheilStart, scheilStop, scheilWidth, temperature, minimumLiquid, maxStep;
    void *boundary, *scheil, *t0Parent, *t0Dependent;
    std::vector<int> backDiffusion;

    static Settings Now()
    {
        return {IntSetting(kStepType), IntSetting(kStepFlags), IntSetting(203), DoubleSetting(200),
                DoubleSetting(201), DoubleSetting(202), DoubleSetting(300), DoubleSetting(301),
                DoubleSetting(302), DoubleSetting(205), DoubleSetting(306), DoubleSetting(210),
                HandleSetting(206), HandleSetting(305), HandleSetting(208), HandleSetting(207),
                BackDiffusion()};
    }
    bool operator==(const Settings&) const = default;
};

class StepOptionCommand : public CommandLineTest
{
protected:
    // As the fixture's, and a line that does not parse gives its status.
    static QString Run(const QString& line)
    {
        try {
            const coline2::ParseResult result = coline2::Coline::instance()->execute(line, 0, &Output(), false, false);
            if (result.isFailure()) return QStringLiteral("parse status %1").arg(result.status);
        } catch (const common::exc::Exception& e) {
            return QString::fromStdString(e.message());
        }
        return {};
    }

    void SetUp() override
    {
        CommandLineTest::SetUp();
        ReadPbSn();
        ASSERT_EQ(Run("set-step-option type=temperature"), "");
    }
};

TEST_F(StepOptionCommand, EachOptionStoresItsSetting)
{
    void* liquid = VXC_GetPhaseHandleByName("LIQUID");
    void* fcc = VXC_GetPhaseHandleByName("FCC_A1");
    void* bct = VXC_GetPhaseHandleByName("BCT_A5");
    const int sn = VXC_GetElementIndex("SN");
    ASSERT_TRUE(liquid && fcc && bct && sn >= 0);

    EXPECT_EQ(Run("set-step-option range 300 1200 lin 25"), "");
    EXPECT_EQ(DoubleSetting(200), 300.0);
    EXPECT_EQ(DoubleSetting(201), 1200.0);
    EXPECT_EQ(DoubleSetting(202), 25.0);
    EXPECT_EQ(IntSetting(kStepFlags) & 0x800, 0);
    EXPECT_EQ(Run("set-step-option range 1e-6 1e-2 LOG 10"), "");
    EXPECT_NE(IntSetting(kStepFlags) & 0x800, 0);

    // Four values for every type but Scheil; three after type=scheil, into
    // their own codes.
    ASSERT_EQ(Run("set-step-option type=scheil"), "");
    EXPECT_EQ(IntSetting(kStepType), kScheilType);
    EXPECT_EQ(Run("set-step-option range 350 100 2*2.5"), "");
    EXPECT_EQ(DoubleSetting(300), 350.0);
    EXPECT_EQ(DoubleSetting(301), 100.0);
    EXPECT_EQ(DoubleSetting(302), 5.0);
    EXPECT_EQ(DoubleSetting(200), 1e-6);

    EXPECT_EQ(Run("set-step-option element=sn"), "");
    EXPECT_EQ(IntSetting(203), sn);
    EXPECT_EQ(Run("set-step-option temperature=450+23.15"), "");
    EXPECT_EQ(DoubleSetting(205), 473.15);
    EXPECT_EQ(Run("set-step-option scheil-minimum-liquid-fraction=0.02"), "");
    EXPECT_EQ(DoubleSetting(306), 0.02);
    EXPECT_EQ(Run("set-step-option maximum-temperature-step=15"), "");
    EXPECT_EQ(DoubleSetting(210), 15.0);

    // The Scheil phase is also the phase a boundary step follows; the T0
    // dependent phase too.
    EXPECT_EQ(Run("set-step-option scheil-dependent-phase=liquid"), "");
    EXPECT_EQ(HandleSetting(305), liquid);
    EXPECT_EQ(HandleSetting(206), liquid);
    EXPECT_EQ(Run("set-step-option T0-parent-phase=bct_a5"), "");
    EXPECT_EQ(HandleSetting(208), bct);
    EXPECT_EQ(Run("set-step-option T0-dependent-phase=fcc_a1"), "");
    EXPECT_EQ(HandleSetting(207), fcc);
    EXPECT_EQ(HandleSetting(206), fcc);
    EXPECT_EQ(Run("set-step-option T0-dfm-offset=100*2"), "");
    const char* offset = nullptr;
    ASSERT_TRUE(VXC_GetGlobalFunctionParameter(209, &offset));
    EXPECT_STREQ(offset, "100*2");

    // A step width of a defect-density step is kept as its size.
    ASSERT_EQ(Run("set-step-option type=defect-density"), "");
    EXPECT_EQ(IntSetting(kStepType), 3);
    EXPECT_EQ(Run("set-step-option range 1 10 lin -5"), "");
    EXPECT_EQ(DoubleSetting(202), 5.0);
}

TEST_F(StepOptionCommand, TypeWordsMatchInAnyCase)
{
    const struct
    {
        const char* word;
        int code;
    } cases[] = {{"temperature", 1},    {"ELEMENT-CONTENT", 2},       {"Scheil", 100},
                 {"phase-boundary", 4}, {"t0-temperature", 6},        {"temperature-without-equilibrium", 5},
                 {"defect-density", 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(Run(QStringLiteral("set-step-option type=%1").arg(QLatin1String(c.word))), "") << c.word;
        EXPECT_EQ(IntSetting(kStepType), c.code) << c.word;
    }
}

TEST_F(StepOptionCommand, FlagOptionsSetTheirBitAndKeepTheOthers)
{
    const struct
    {
        const char* option;
        int bit;
    } cases[] = {{"temperature-in-celsius", 0x4},
                 {"element-content-in-wt%", 0x2},
                 {"append", 0x1},
                 {"append-without-load", 0x8},
                 {"reverse-sort-order", 0x100},
                 {"vary-para-equilibrium-constraints", 0x20},
                 {"vary-para-equil-constraints", 0x20},
                 {"T0-force-parent-composition", 0x40},
                 {"scheil-create-phases-automatically", 0x1000}};
    const int others = 0x40000000 | 0x800;
    for (const auto& c : cases) {
        ASSERT_TRUE(VXC_SetGlobalParameter(kStepFlags, others));
        EXPECT_EQ(Run(QStringLiteral("set-step-option %1=YES").arg(QLatin1String(c.option))), "") << c.option;
        EXPECT_EQ(IntSetting(kStepFlags), others | c.bit) << c.option;
        // The group word reaches the same option.
        EXPECT_EQ(Run(QStringLiteral("set-step-option options %1=no").arg(QLatin1String(c.option))), "") << c.option;
        EXPECT_EQ(IntSetting(kStepFlags), others) << c.option;
    }
    printed_.Clear();
    EXPECT_EQ(Run("set-step-option vary-para-equil-constraints=yes"), "");
    EXPECT_NE(printed_.All().find("*** 'vary-para-equil-constraints' is deprecated. Consider using "
                                  "'vary-para-equilibrium-constraints' instead. ***\n"),
              std::string::npos);

    // "auto-save" checks its word and changes nothing.
    EXPECT_EQ(Run("set-step-option auto-save=yes"), "");
    EXPECT_EQ(IntSetting(kStepFlags), others | 0x20);
}

TEST_F(StepOptionCommand, BackDiffusionSwitchWords)
{
    const int pb = VXC_GetElementIndex("PB");
    const int sn = VXC_GetElementIndex("SN");
    const int va = VXC_GetVacancyIndex();
    ASSERT_TRUE(pb >= 0 && sn >= 0 && va >= 0);

    // "*" reaches every element, the vacancy included; "true" turns it on.
    EXPECT_EQ(Run("set-step-option scheil-back-diffusion * true"), "");
    EXPECT_EQ(BackDiffusion(), std::vector<int>(VXC_GetNumElements(), 1));

    const struct
    {
        const char* word;
        int flag;
    } words[] = {{"no", 0}, {"Y", 1}, {"FALSE", 0}, {"1", 1}, {"n", 0}, {"yes", 1}, {"0", 0}, {"True", 1}};
    for (const auto& w : words) {
        EXPECT_EQ(Run(QStringLiteral("set-step-option scheil-back-diffusion sn %1").arg(QLatin1String(w.word))), "")
                << w.word;
        EXPECT_EQ(BackDiffusion()[sn], w.flag) << w.word;
        EXPECT_EQ(BackDiffusion()[pb], 1) << w.word;
    }
}

TEST_F(StepOptionCommand, RefusedValuesChangeNothing)
{
    ASSERT_EQ(Run("set-step-option range 300 1200 lin 25"), "");
    ASSERT_EQ(Run("set-step-option scheil-back-diffusion pb yes"), "");
    ASSERT_EQ(Run("set-step-option scheil-dependent-phase=liquid"), "");
    ASSERT_EQ(Run("set-step-option temperature-in-celsius=yes"), "");
    const Settings before = Settings::Now();

    const struct
    {
        const char* line;
        const char* error;
    } cases[] = {
            {"set-step-option type=foo", "Can not execute type, No valid option!"},
            {"set-step-option temperature-in-celsius=1", "Can not execute temperature-in-celsius, No valid option!"},
            {"set-step-option append=true", "Can not execute append, No valid option!"},
            {"set-step-option auto-save=maybe", "Can not execute auto-save, No valid option!"},
            {"set-step-option range abc 1200 lin 25", "Can not execute range, Start-value is invalid!"},
            {"set-step-option range 300 abc lin 25", "Can not execute range, Stop-value is invalid!"},
            {"set-step-option range 300 1200 lin 1/", "Can not execute range, Step-width is invalid!"},
            {"set-step-option range 100 200 linear 10", "Can not execute range, scale is invalid!"},
            {"set-step-option element=xx", "Can not execute element, No such element!"},
            {"set-step-option temperature=abc", "Can not execute temperature, Invalid value!"},
            {"set-step-option scheil-dependent-phase=gas", "Can not execute scheil-dependent-phase, Invalid phase-handle!"},
            {"set-step-option T0-parent-phase=gas", "Can not execute T0-parent-phase, Invalid phase-handle!"},
            {"set-step-option T0-dependent-phase=gas", "Can not execute T0-dependent-phase, Invalid phase-handle!"},
            {"set-step-option T0-dfm-offset=1+", "Can not execute T0-dfm-offset, Invalid value!"},
            {"set-step-option scheil-minimum-liquid-fraction=abc", "Can not execute scheil-minimum-liquid-fraction, Invalid value!"},
            {"set-step-option maximum-temperature-step=()", "Can not execute maximum-temperature-step, Invalid value!"},
            {"set-step-option scheil-back-diffusion xx yes", "Can not execute scheil-back-diffusion, No such element!"},
            {"set-step-option scheil-back-diffusion va yes", "Can not execute scheil-back-diffusion, No such element!"},
            {"set-step-option scheil-back-diffusion pb maybe", "Can not execute scheil-back-diffusion, No valid option!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(QString::fromLatin1(c.line)), QString::fromLatin1(c.error)) << c.line;
        EXPECT_TRUE(Settings::Now() == before) << c.line;
    }
    // A refused type leaves the range read with the type's own arity.
    EXPECT_EQ(Run("set-step-option range 400 800 lin 50"), "");
    EXPECT_EQ(DoubleSetting(201), 800.0);
    // The vacancy is a valid step element all the same.
    EXPECT_EQ(Run("set-step-option element=va"), "");
    EXPECT_EQ(IntSetting(203), VXC_GetVacancyIndex());
}

TEST_F(StepOptionCommand, ListStepOptionsShowsWhatWasSet)
{
    ASSERT_EQ(Run("set-step-option type=scheil"), "");
    ASSERT_EQ(Run("set-step-option range 350 100 5"), "");
    ASSERT_EQ(Run("set-step-option scheil-dependent-phase=liquid"), "");
    ASSERT_EQ(Run("set-step-option scheil-minimum-liquid-fraction=0.05"), "");
    ASSERT_EQ(Run("set-step-option scheil-back-diffusion sn yes"), "");
    ASSERT_EQ(Run("set-step-option append=yes"), "");
    Output().clear();
    ASSERT_EQ(Run("list-step-options"), "");
    const QString text = Written();
    for (const char* expected :
         {"type: Scheil calculation", "dependent phase: LIQUID", "range start:      350", "stop:       100",
          "step width: 5", "back diffusion for elements: SN", "minimum liquid-fraction: 0.05", "   append"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
}

// The values the registered command offers for one of its variables, asked
// as the console asks them while a line is handled.
QStringList Offered(const char* variable)
{
    const coline2::Node* root = coline2::Coline::instance()->root();
    QList<const coline2::Node*> pending{root};
    while (!pending.isEmpty()) {
        const coline2::Node* node = pending.takeFirst();
        if (node->isCommand() && node->name == QLatin1String("set-step-option")) {
            const auto* found = dynamic_cast<const coline2::Variable*>(node->find(QString::fromLatin1(variable)));
            return found ? found->suggestValues({}, {}) : QStringList{QStringLiteral("<no variable>")};
        }
        if (!node->isCommand())
            for (const coline2::Node* child : node->children()) pending.append(child);
    }
    return {QStringLiteral("<no command>")};
}

TEST_F(StepOptionCommand, SuggestionsMarkTheCurrentSetting)
{
    ASSERT_EQ(Run("set-step-option type=scheil"), "");
    const QStringList types = Offered("type");
    ASSERT_FALSE(types.isEmpty());
    EXPECT_EQ(types.first(), QStringLiteral("scheil$( current type )$"));
    EXPECT_EQ(types.size(), 8);
    // A type without a word offers the comment alone.
    ASSERT_TRUE(VXC_SetGlobalParameter(kStepType, 0));
    EXPECT_EQ(Offered("type").value(0), QStringLiteral("$( current type )$"));

    ASSERT_EQ(Run("set-step-option element=sn"), "");
    EXPECT_EQ(Offered("element").value(0), QStringLiteral("SN$( current step element )$"));
    ASSERT_EQ(Run("set-step-option scheil-minimum-liquid-fraction=0.0123456789"), "");
    EXPECT_EQ(Offered("scheil-minimum-liquid-fraction"), QStringList{QStringLiteral("0.0123457")});
    ASSERT_EQ(Run("set-step-option T0-parent-phase=fcc_a1"), "");
    EXPECT_TRUE(Offered("T0-parent-phase").contains(QStringLiteral("FCC_A1 $(current value)$")));

    // The flag word 5 has bit 4 and not bit 2.
    ASSERT_TRUE(VXC_SetGlobalParameter(kStepFlags, 5));
    EXPECT_EQ(coline2::command::currentGlobalFlagYesNo(kStepFlags, 4)({}, {}),
              (QStringList{QStringLiteral("yes $(current value)$"), QStringLiteral("no")}));
    EXPECT_EQ(coline2::command::currentGlobalFlagYesNo(kStepFlags, 2)({}, {}),
              (QStringList{QStringLiteral("yes"), QStringLiteral("no $(current value)$")}));
    // The key before a comment is compared exactly, letter case included.
    const auto marked = coline2::command::currentValueMarked(
            [](QString& value) {
                value = QStringLiteral("log");
                return true;
            },
            {QStringLiteral("lin"), QStringLiteral("log $(logarithmic)$"), QStringLiteral("LOG")});
    EXPECT_EQ(marked({}, {}), (QStringList{QStringLiteral("lin"), QStringLiteral("log $(logarithmic)$ $(current value)$"),
                                           QStringLiteral("LOG")}));
}

} // namespace
