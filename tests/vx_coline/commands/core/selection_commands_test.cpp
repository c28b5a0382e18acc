// The element and phase selection commands and enter-composition: what they
// select and set, how they report each name, their listings and their guards.
#include "command_line_fixture.h"

#include "api/vx_core.h"
#include "commands/core/selection_commands.h"
#include "parser/Context.h"
#include "parser/Variable.h"

#include <QTemporaryDir>

#include <cmath>
#include <vector>

namespace {

using vx::test::CommandLineTest;
using vx::test::kShippedPbSn;

// Four elements and five phases: "SOL" begins three phase names, "LIQ" one;
// SOLC needs C, so it cannot be selected while only A and B are.
constexpr char kSelectionDatabase[] = R"($ Fictitious selection test system.
ELEMENT VA   VACUUM  0.0   0.0 0.0 !
ELEMENT A    SOLA   56.0   0.0 0.0 !
ELEMENT B    SOLB   14.0   0.0 0.0 !
ELEMENT C    SOLC   12.0   0.0 0.0 !
TYPE_DEFINITION % SEQ * !
PHASE LIQUID % 1 1 !
CONSTITUENT LIQUID :A,B,C: !
PHASE SOLA % 1 1 !
CONSTITUENT SOLA :A: !
PHASE SOLB % 1 1 !
CONSTITUENT SOLB :B: !
PHASE SOLC % 1 1 !
CONSTITUENT SOLC :C: !
PHASE MIXAB % 1 1 !
CONSTITUENT MIXAB :A,B: !
)";

class SelectionCommands : public CommandLineTest
{
protected:
    // Opens the selection database through the command.
    void OpenSelectionDatabase()
    {
        const QString path = dir_.filePath(QStringLiteral("selection.tdb"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSelectionDatabase);
        file.close();
        ASSERT_EQ(Run(QStringLiteral("open-thermodynamic-database ") + path), QString());
        Output().clear();
    }

    // Names it could use are messages, names it could not calculation errors, in their order.
    static std::string Text() { return Written(vx::io::Message | vx::io::CalcError).toStdString(); }
    static std::string Refused() { return Written(vx::io::CalcError).toStdString(); }

    QTemporaryDir dir_;
};

TEST_F(SelectionCommands, SelectElementsReportsEveryNameAndGoesOn)
{
    OpenSelectionDatabase();
    EXPECT_EQ(Run(QStringLiteral("select-elements \"a nosuch B\"")), QString());
    EXPECT_EQ(Text(), std::string("element A selected\nelement nosuch not found\nelement B selected\n"));
    EXPECT_EQ(Refused(), std::string("element nosuch not found\n"));
    EXPECT_EQ(VXC_GetNumDBElements(1), 2);

    Output().clear();
    EXPECT_EQ(Run(QStringLiteral("select-elements \"A b\"")), QString());
    EXPECT_EQ(Text(), std::string("element A ignored\nelement B ignored\n"));
}

TEST_F(SelectionCommands, SelectPhasesTakesUniqueAbbreviationsOnlyAndPossiblePhases)
{
    OpenSelectionDatabase();
    ASSERT_EQ(Run(QStringLiteral("select-elements \"A B\"")), QString());
    Output().clear();
    EXPECT_EQ(Run(QStringLiteral("select-phases \"liq sol solc\"")), QString());
    EXPECT_EQ(Text(),
              std::string("phase LIQUID selected\nphase sol not found\nphase SOLC can not be selected!\n"));
    EXPECT_EQ(Refused(), std::string("phase sol not found\nphase SOLC can not be selected!\n"));
    EXPECT_EQ(VXC_GetNumDBPhases(1), 1);
}

// The usable order: open, select elements and phases, read. The system holds
// exactly the selected phases, and only elements one of them can hold.
TEST_F(SelectionCommands, OpeningSelectsNothingAndAReadTakesExactlyTheSelection)
{
    OpenSelectionDatabase();
    EXPECT_EQ(VXC_GetNumDBElements(1), 0);
    EXPECT_EQ(VXC_GetNumDBPhases(1), 0);

    ASSERT_EQ(Run(QStringLiteral("select-elements \"A B C\"")), QString());
    EXPECT_EQ(Run(QStringLiteral("read-thermodynamic-database")), QStringLiteral("Can't read thermodyn database"));
    EXPECT_NE(printed_.In(vx::io::Error).find("no phase selected: select the phases to read with select-phases"),
              std::string::npos)
        << printed_.All();
    EXPECT_FALSE(VXC_IsFlagSet(4));

    Output().clear();
    ASSERT_EQ(Run(QStringLiteral("select-phases \"sola mixab\"")), QString());
    EXPECT_EQ(Run(QStringLiteral("select-phases mixab")), QString());
    EXPECT_EQ(Text(), std::string("phase SOLA selected\nphase MIXAB selected\nphase MIXAB ignored\n"));
    ASSERT_EQ(Run(QStringLiteral("read-thermodynamic-database")), QString()) << Written(~0ull).toStdString();

    ASSERT_EQ(VXC_GetNumPhases(), 2);
    EXPECT_NE(VXC_GetPhaseHandleByName("SOLA"), nullptr);
    EXPECT_NE(VXC_GetPhaseHandleByName("MIXAB"), nullptr);
    for (const char* absent : {"LIQUID", "SOLB", "SOLC"}) EXPECT_EQ(VXC_GetPhaseHandleByName(absent), nullptr) << absent;
    // C is selected, but no selected phase can hold it: no component.
    EXPECT_GE(VXC_GetElementIndex("A"), 0);
    EXPECT_GE(VXC_GetElementIndex("B"), 0);
    EXPECT_EQ(VXC_GetElementIndex("C"), -1);
    EXPECT_NE(printed_.All().find("element C is held by no selected phase and is not a component of the system"),
              std::string::npos)
        << printed_.All();
}

TEST_F(SelectionCommands, ListSelectedElementsWithThreeAndWithNone)
{
    OpenSelectionDatabase();
    EXPECT_EQ(Run(QStringLiteral("list-selected-elements")), QString());
    EXPECT_EQ(Text(), std::string("# of selected elements: 0\n    \n"));

    ASSERT_EQ(Run(QStringLiteral("select-elements \"C A B\"")), QString());
    Output().clear();
    EXPECT_EQ(Run(QStringLiteral("list-selected-elements")), QString());
    // Database order, not the order typed.
    EXPECT_EQ(Text(), std::string("# of selected elements: 3\n    A, B, C\n"));
}

TEST_F(SelectionCommands, ListSelectedPhasesPutsThreeNamesOnARow)
{
    OpenSelectionDatabase();
    ASSERT_EQ(Run(QStringLiteral("select-elements \"A B\"")), QString());
    ASSERT_EQ(Run(QStringLiteral("select-phases \"LIQUID SOLA SOLB MIXAB\"")), QString());
    Output().clear();
    EXPECT_EQ(Run(QStringLiteral("list-selected-phases")), QString());
    const QString row1 = QStringLiteral("%1 %2 %3 \n")
                                 .arg(QStringLiteral("LIQUID"), -25)
                                 .arg(QStringLiteral("SOLA"), -25)
                                 .arg(QStringLiteral("SOLB"), -25);
    const QString row2 = QStringLiteral("%1 \n").arg(QStringLiteral("MIXAB"), -25);
    // One listing: the body runs when the command word is matched, not again
    // at the end of the line.
    EXPECT_EQ(Text(), ("\n# of selected phases: 4\n" + row1 + row2).toStdString());
}

TEST_F(SelectionCommands, SelectionSuggestersCompleteTheLastWordIgnoringCase)
{
    coline2::Coline::instance()->pushContext(coline2::Context(nullptr, nullptr, QString(), false, false));
    coline2::Variable phases(QStringLiteral("phases"));
    phases.setSuggester(coline2::command::se_ph_s()).setValue(QStringLiteral("liquid so"));
    // Nothing before a database is open.
    EXPECT_EQ(phases.suggestValues(QString(), {}), QStringList());

    OpenSelectionDatabase();
    EXPECT_EQ(phases.suggestValues(QString(), {}), (QStringList{"SOLA", "SOLB", "SOLC"}));
    // A value ending in a blank offers every name, selected or not.
    phases.setValue(QStringLiteral("liquid "));
    EXPECT_EQ(phases.suggestValues(QString(), {}).size(), 5);

    coline2::Variable elements(QStringLiteral("elements"));
    elements.setSuggester(coline2::command::se_f_s()).setValue(QStringLiteral("c"));
    EXPECT_EQ(elements.suggestValues(QString(), {}), QStringList{"C"});
}

TEST_F(SelectionCommands, ReferenceElementAndAdjustmentMode)
{
    ReadPbSn();
    EXPECT_EQ(Run(QStringLiteral("set-reference-element xx")),
              QStringLiteral("Can not execute set-reference-element, Invalid argument!"));
    EXPECT_EQ(Run(QStringLiteral("set-reference-element sn")), QString());
    EXPECT_EQ(VXC_GetReferenceElementIndex(), VXC_GetElementIndex("SN"));

    struct Case
    {
        const char* value;
        int mode;
    };
    for (const Case& c : {Case{"YES", 3}, Case{"no", 1}, Case{"yes", 3}, Case{"maybe", 1}}) {
        EXPECT_EQ(Run(QStringLiteral("adjust-all-elements ") + QLatin1String(c.value)), QString());
        int mode = 0;
        ASSERT_TRUE(VXC_GetGlobalParameter(1250, &mode));
        EXPECT_EQ(mode, c.mode) << c.value;
    }
}

} // namespace
