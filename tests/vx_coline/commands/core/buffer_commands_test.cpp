// The buffer, state and node commands: their guard, listings, line loading
// by index (stray indices refused) and buffer selection by name.
#include "command_line_fixture.h"

#include "api/vx_core.h"
#include "commands/core/buffer_commands.h"
#include "parser/Context.h"

#include <string>

namespace {

using vx::test::CommandLineTest;

TEST_F(CommandLineTest, BufferCommandsNeedALinkedSystem)
{
    ASSERT_FALSE(VXC_IsFlagSet(0x10000));
    for (const char* line :
         {"list-calculation-buffer-contents", "list-calculation-buffers", "list-calculation-states",
          "append-state-to-buffer 1", "clear-calculation-buffer", "create-calculation-buffer b",
          "create-calculation-state s", "create-node-group g", "create-core-node 0 n", "load-buffer-state -1",
          "rename-current-buffer r", "select-calculation-buffer b"}) {
        const std::string name = std::string(line).substr(0, std::string(line).find(' '));
        EXPECT_EQ(Run(QString::fromLatin1(line)).toStdString(), "Can not execute " + name + ", Gibbs system not linked");
    }
}

class BufferCommands : public CommandLineTest
{
protected:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        ReadPbSn();
        ASSERT_TRUE(VXC_IsFlagSet(0x10000));
        Output().clear();
    }

    static double Temperature()
    {
        double t = 0.0;
        VXC_GetCalcVariable("T", &t, false, true);
        return t;
    }

    // A buffer "steps" with lines at 500, 600 and 700 K, step values 1, 2, 3.
    void FillSteps()
    {
        ASSERT_EQ(Run("create-calc-buffer steps"), QString());
        for (int i = 1; i <= 3; ++i) {
            ASSERT_EQ(Run(QStringLiteral("set-temperature-kelvin %1").arg(400 + 100 * i)), QString());
            ASSERT_EQ(Run(QStringLiteral("append-state-to-buffer %1").arg(i)), QString());
        }
        ASSERT_EQ(VXC_GetNumLinesInBuffer(VXC_GetActiveBufferHandle()), 3);
    }
};

TEST_F(BufferCommands, ContentsListLinesWithAndWithoutComment)
{
    ASSERT_EQ(Run("create-calc-buffer empty"), QString());
    EXPECT_EQ(Run("list-calc-buffer-contents"), "Can not execute list-calculation-buffer-contents, Empty buffer!");
    ASSERT_EQ(Run("append-state-to-buffer 2*5"), QString());
    ASSERT_EQ(VXC_StoreStateInBufferLine(VXC_GetActiveBufferHandle(), 20.0, "hot", 0), 1);
    Output().clear();
    ASSERT_EQ(Run("list-calc-buffer-contents"), QString());
    EXPECT_EQ(Written().toStdString(), "Index\tStepval\tcomment\n"
                                       "       0            10\n\n"
                                       "       1            20  hot\n\n");
    EXPECT_EQ(Run("append-state-to-buffer nonsense_name"), "Can not execute append-state-to-buffer, Invalid argument!");
}

TEST_F(BufferCommands, LoadBufferStateTakesOnlyALineIndex)
{
    FillSteps();
    struct Case
    {
        const char* index;
        double temperature; // 0: refused
    };
    for (const Case c : {Case{"-1", 700}, Case{"0", 500}, Case{"2.7", 700}, Case{"1", 600}, Case{"3", 0},
                         Case{"-2", 0}, Case{"nonsense_name", 0}, Case{"1e300", 0}, Case{"0/0", 0}}) {
        ASSERT_EQ(Run("set-temperature-kelvin 300"), QString());
        const QString error = Run(QStringLiteral("load-buffer-state ") + QString::fromLatin1(c.index));
        if (c.temperature > 0) {
            EXPECT_EQ(error, QString()) << c.index;
            EXPECT_DOUBLE_EQ(Temperature(), c.temperature) << c.index;
        } else {
            EXPECT_EQ(error, "Can not execute load-buffer-state, ERROR! Invalid index!") << c.index;
            EXPECT_DOUBLE_EQ(Temperature(), 300.0) << c.index;
        }
    }
}

TEST_F(BufferCommands, SelectionNeedsTheFullNameInAnyCase)
{
    ASSERT_EQ(Run("create-calc-buffer Alpha"), QString());
    const int alpha = VXC_GetActiveBufferHandle();
    ASSERT_EQ(Run("create-calc-buffer beta"), QString());
    EXPECT_EQ(Run("select-calc-buffer Alp"), "Can not execute select-calculation-buffer, ERROR! No such buffer!");
    ASSERT_EQ(Run("select-calc-buffer ALPHA"), QString());
    EXPECT_EQ(VXC_GetActiveBufferHandle(), alpha);
}

TEST_F(BufferCommands, ClearByNameSelectsThenClearsAndTheScriptGoesOn)
{
    FillSteps();
    const int steps = VXC_GetActiveBufferHandle();
    ASSERT_EQ(Run("create-calc-buffer other"), QString());
    ASSERT_EQ(Run("append-state-to-buffer 1"), QString());
    const int other = VXC_GetActiveBufferHandle();

    ASSERT_EQ(Run("clear-calc-buffer steps"), QString());
    EXPECT_EQ(VXC_GetActiveBufferHandle(), steps);
    EXPECT_EQ(VXC_GetNumLinesInBuffer(steps), 0);
    EXPECT_EQ(VXC_GetNumLinesInBuffer(other), 1);
    EXPECT_EQ(Run("clear-calc-buffer nothing_like_it"), "Can not execute clear-calculation-buffer, ERROR! No such buffer!");
    // The engine takes the next line as usual.
    ASSERT_EQ(Run("append-state-to-buffer 5"), QString());
    EXPECT_EQ(VXC_GetNumLinesInBuffer(steps), 1);
}

TEST_F(BufferCommands, ListingsMarkEveryBufferNamedLikeTheActiveOne)
{
    ASSERT_EQ(Run("create-calc-buffer A"), QString());
    EXPECT_EQ(Run("create-calc-buffer a"), "Can not execute create-calculation-buffer, ERROR creating calc buffer!");
    ASSERT_EQ(Run("create-calc-buffer b"), QString());
    // Renaming checks no other name: two buffers may differ in case only.
    ASSERT_EQ(Run("rename-current-buffer a"), QString());
    ASSERT_EQ(Run("create-calc-state first"), QString());
    EXPECT_EQ(Run("create-calc-state first"), "Can not execute create-calculation-state, ERROR creating calc state!");
    Output().clear();
    ASSERT_EQ(Run("list-calc-buffers"), QString());
    const std::string buffers = Written().toStdString();
    EXPECT_NE(buffers.find("available buffer(s):\n"), std::string::npos);
    EXPECT_NE(buffers.find(" * A\n * a\n"), std::string::npos) << buffers;
    Output().clear();
    ASSERT_EQ(Run("list-calc-states"), QString());
    EXPECT_NE(Written().toStdString().find(" * first\n"), std::string::npos) << Written().toStdString();
}

TEST_F(BufferCommands, RenameTakesTheRestOfTheLine)
{
    ASSERT_EQ(Run("create-calc-buffer plain"), QString());
    ASSERT_EQ(Run("rename-current-buffer two words here"), QString());
    EXPECT_STREQ(VXC_GetBufferName(VXC_GetActiveBufferHandle()), "two words here");
}

TEST_F(BufferCommands, CoreNodesGoIntoTheGroupOfTheCutIndex)
{
    const int groups = VXC_GetNumberOfNodeGroups();
    ASSERT_EQ(Run("create-node-group first_group"), QString());
    ASSERT_EQ(Run("create-node-group second_group"), QString());
    EXPECT_EQ(Run("create-node-group second_group"), "Can not execute create-node-group, ERROR! Invalid argument");
    ASSERT_EQ(Run(QStringLiteral("create-core-node %1.9 node_a").arg(groups)), QString());
    EXPECT_EQ(Run(QStringLiteral("create-core-node %1 node_a").arg(groups)),
              "Can not execute create-core-node, ERROR! Invalid argument!");
    EXPECT_EQ(Run("create-core-node 99 node_b"), "Can not execute create-core-node, ERROR! No such node group!");
    for (const char* index : {"nonsense_name", "1e300", "0/0"})
        EXPECT_EQ(Run(QStringLiteral("create-core-node %1 node_c").arg(QString::fromLatin1(index))),
                  "Can not execute create-core-node, ERROR! Invalid expression!")
                << index;
}

TEST_F(BufferCommands, SuggestionsMarkTheActiveBufferAndTheCurrentGroup)
{
    ASSERT_EQ(Run("create-calc-buffer first"), QString());
    ASSERT_EQ(Run("create-calc-buffer second"), QString());
    ASSERT_EQ(Run("create-node-group g"), QString());
    const int groups = VXC_GetNumberOfNodeGroups();
    // The suggesters ask the engine for its context first.
    coline2::Coline::instance()->pushContext(coline2::Context(nullptr, nullptr, QString(), false, false));
    const QStringList buffers = coline2::command::buffer_suggester().suggest(QString(), {});
    ASSERT_GE(buffers.size(), 2);
    EXPECT_EQ(buffers.mid(buffers.size() - 2), (QStringList{"first", "* $(active buffer)$"}));
    EXPECT_EQ(coline2::command::core_node_group_suggester().suggest(QString(), {}).last(),
              QStringLiteral("%1 $( g )$").arg(groups - 1));
    void* node = VXC_CreateNewNode(groups - 1, "n");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(VXC_SetSelectedNode(node), 1);
    EXPECT_EQ(coline2::command::core_node_group_suggester().suggest(QString(), {}).last(),
              QStringLiteral("%1 $( g )$ $(current value)$").arg(groups - 1));
    VXC_SetSelectedNode(nullptr);
    coline2::Coline::instance()->clearContexts();
}

TEST(EvaluateIndex, RefusesWhatNoIntHolds)
{
    int index = 42;
    EXPECT_FALSE(coline2::command::evaluateIndex(QStringLiteral("1e10"), index));
    EXPECT_FALSE(coline2::command::evaluateIndex(QStringLiteral("-1e10"), index));
    EXPECT_EQ(index, 42);
    ASSERT_TRUE(coline2::command::evaluateIndex(QStringLiteral("-2.9"), index));
    EXPECT_EQ(index, -2);
}

} // namespace
