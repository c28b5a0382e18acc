// The global array and table commands: listings byte for byte, growth of an
// array (stray indices refused), sorted and appended table records, files.
#include "command_line_fixture.h"

#include "api/vx_core.h"
#include "commands/core/global_data_commands.h"

#include <QTemporaryDir>

#include <string>

namespace {

using vx::test::CommandLineTest;

TEST_F(CommandLineTest, GlobalDataCommandsWithoutALinkedSystem)
{
    ASSERT_FALSE(VXC_IsFlagSet(0x10000));
    printed_.Clear();
    EXPECT_EQ(Run("set-global-array-value a 0 0 1"), "Can not execute set-global-array-value, Gibbs system not linked");
    // The notice comes first, linked or not.
    EXPECT_NE(printed_.In(vx::io::Error).find("*** 'set-global-array-value' is deprecated. Consider using "
                                              "'set-array-entry' instead. ***\n"),
              std::string::npos)
            << printed_.All();
    // The verifier takes only an offered name, so the table must exist.
    ASSERT_GE(VXC_CreateNewTable("t"), 0);
    EXPECT_EQ(Run("list-table-contents t"), "Can not execute list-table-contents, Gibbs system not linked");
    EXPECT_EQ(Run("create-global-table t"), "Can not execute create-global-table, Gibbs system not linked");
    // Listing the tables needs no linked system.
    EXPECT_EQ(Run("list-global-tables"), QString());
    try {
        coline2::command::r_gl_t_s().suggest(QString(), {});
        ADD_FAILURE() << "no exception";
    } catch (const common::exc::Exception& e) {
        EXPECT_EQ(e.message(), "Can not execute table-name, Gibbs system not linked");
    }
}

class GlobalDataCommands : public CommandLineTest
{
protected:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        ReadPbSn();
        Output().clear();
    }

    static void* Array(const char* name) { return VXC_GetGlobalArrayHandle(VXC_GetGlobalArrayIndex(name)); }
    static void* Table(const char* name) { return VXC_GetTableHandle(VXC_GetTableIndex(name)); }

    static std::string TableText(const char* name)
    {
        std::string text;
        void* table = Table(name);
        for (int i = 0; i < VXC_GetNumberOfTableRecords(table); ++i) {
            double x = 0.0;
            double y = 0.0;
            VXC_GetTableRecord(table, i, &x, &y);
            text += QString::asprintf("(%g,%g)", x, y).toStdString();
        }
        return text;
    }

    QTemporaryDir dir_;
};

TEST_F(GlobalDataCommands, ArrayContentsListingIsExact)
{
    ASSERT_EQ(Run("create-global-array m"), QString());
    EXPECT_EQ(Run("create-global-array M"), "Can not execute create-global-array, Error creating new array!");
    ASSERT_EQ(Run("set-array-entry m 1 2 -0.5"), QString());
    ASSERT_EQ(Run("set-array-entry m 0 0 T"), QString());
    Output().clear();
    ASSERT_EQ(Run("list-array-contents m"), QString());
    double t = 0.0;
    ASSERT_TRUE(VXC_GetCalcVariable("T", &t, false, true));
    const std::string expected = "global array name: m / 2 rows and 3 cols\n\n" +
                                 QString::asprintf("%12.12e\t", t).toStdString() +
                                 "0.000000000000e+00\t0.000000000000e+00\t\n"
                                 "0.000000000000e+00\t0.000000000000e+00\t-5.000000000000e-01\t\n";
    EXPECT_EQ(Written().toStdString(), expected);
}

TEST_F(GlobalDataCommands, ArrayWiderThan100ColumnsIsNotPrinted)
{
    ASSERT_EQ(Run("create-global-array wide"), QString());
    ASSERT_EQ(Run("set-array-entry wide 0 99 1"), QString());
    ASSERT_EQ(Run("list-array-contents wide"), QString());
    EXPECT_EQ(Written(vx::io::Warning), QString());
    EXPECT_EQ(Written().count(QLatin1Char('\t')), 100);

    ASSERT_EQ(Run("set-array-entry wide 0 100 1"), QString());
    Output().clear();
    ASSERT_EQ(Run("list-array-contents wide"), QString());
    EXPECT_EQ(Written(vx::io::Warning).toStdString(), "*** cannot print data. number of cols exceeds 100 ***\n");
    EXPECT_EQ(Written().toStdString(), "global array name: wide / 1 rows and 101 cols\n\n");
}

TEST_F(GlobalDataCommands, ArrayEntryGrowsOnlyForIndicesAnIntHolds)
{
    ASSERT_EQ(Run("create-global-array g"), QString());
    ASSERT_EQ(Run("set-array-entry g 3 4 1.5"), QString());
    void* array = Array("g");
    EXPECT_EQ(VXC_GetNumberOfGlobalArrayRows(array), 4);
    EXPECT_EQ(VXC_GetNumberOfGlobalArrayCols(array), 5);
    EXPECT_EQ(VXC_GetGlobalArrayValue(array, 3, 4), 1.5);
    ASSERT_EQ(Run("set-array-entry g 1.9 0 7"), QString());
    EXPECT_EQ(VXC_GetGlobalArrayValue(array, 1, 0), 7.0);
    for (const char* line : {"set-array-entry g -1 0 1", "set-array-entry g 0 -1 1", "set-array-entry g 0/0 0 1",
                             "set-array-entry g 1e9 0 1", "set-array-entry g 0 1e300 1",
                             "set-array-entry g 0 0 nonsense_name", "set-array-entry g 5000000 3 1"})
        EXPECT_EQ(Run(QString::fromLatin1(line)), "Can not execute set-array-entry, Invalid argument!") << line;
    EXPECT_EQ(VXC_GetNumberOfGlobalArrayRows(array), 4);
    EXPECT_EQ(VXC_GetNumberOfGlobalArrayCols(array), 5);
    EXPECT_EQ(Run("set-array-entry nothing 0 0 1"), "Can not execute set-array-entry, Invalid array name!");
}

TEST_F(GlobalDataCommands, ArraysAndTablesRoundTripThroughFiles)
{
    ASSERT_EQ(Run("create-global-array src"), QString());
    ASSERT_EQ(Run("set-array-entry src 1 1 2.5"), QString());
    const QString arrayFile = dir_.filePath("array.txt");
    ASSERT_EQ(Run(QStringLiteral("export-global-array src ") + arrayFile), QString());
    ASSERT_EQ(Run("create-global-array dst"), QString());
    ASSERT_EQ(Run(QStringLiteral("import-global-array dst ") + arrayFile), QString());
    EXPECT_EQ(VXC_GetGlobalArrayValue(Array("dst"), 1, 1), 2.5);
    EXPECT_EQ(Run(QStringLiteral("import-global-array dst ") + dir_.filePath("missing.txt")),
              "Can not execute import-global-array, Import failed!");
    EXPECT_EQ(Run(QStringLiteral("export-global-array dst ") + dir_.filePath("no_dir/a.txt")),
              "Can not execute export-global-array, Export failed!");

    ASSERT_EQ(Run("create-global-table tsrc"), QString());
    ASSERT_EQ(Run("add-table-entry tsrc 1 10"), QString());
    ASSERT_EQ(Run("add-table-entry tsrc 2 20"), QString());
    const QString tableFile = dir_.filePath("table.txt");
    ASSERT_EQ(Run(QStringLiteral("export-global-table tsrc ") + tableFile), QString());
    ASSERT_EQ(Run("create-global-table tdst"), QString());
    ASSERT_EQ(Run(QStringLiteral("import-global-table tdst ") + tableFile), QString());
    EXPECT_EQ(TableText("tdst"), "(1,10)(2,20)");

    Output().clear();
    ASSERT_EQ(Run("list-global-arrays"), QString());
    ASSERT_EQ(Run("list-global-tables"), QString());
    EXPECT_EQ(Written().toStdString(), "src\ndst\ntsrc\ntdst\n");
    ASSERT_EQ(Run("remove-global-array src"), QString());
    ASSERT_EQ(Run("remove-global-table tsrc"), QString());
    Output().clear();
    ASSERT_EQ(Run("list-global-arrays"), QString());
    ASSERT_EQ(Run("list-global-tables"), QString());
    EXPECT_EQ(Written().toStdString(), "dst\ntdst\n");
}

TEST_F(GlobalDataCommands, SetReplacesOrInsertsWhileAddAppends)
{
    ASSERT_EQ(Run("create-global-table t"), QString());
    EXPECT_EQ(Run("create-global-table T"), "Can not execute create-global-table, Error creating new table!");
    for (const char* x : {"1", "2", "3"})
        ASSERT_EQ(Run(QStringLiteral("add-table-entry t %1 %1").arg(QString::fromLatin1(x))), QString());
    ASSERT_EQ(Run("set-table-entry t 2 -2"), QString());
    EXPECT_EQ(TableText("t"), "(1,1)(2,-2)(3,3)");
    ASSERT_EQ(Run("add-table-entry t 2 5"), QString());
    EXPECT_EQ(TableText("t"), "(1,1)(2,-2)(3,3)(2,5)");

    ASSERT_EQ(Run("create-global-table u"), QString());
    for (const char* x : {"3", "1", "2"})
        ASSERT_EQ(Run(QStringLiteral("add-table-entry u %1 0").arg(QString::fromLatin1(x))), QString());
    ASSERT_EQ(Run("set-table-entry u 2.5 9"), QString());
    EXPECT_EQ(TableText("u"), "(2.5,9)(3,0)(1,0)(2,0)");
    EXPECT_EQ(Run("set-table-entry u x_unknown 1"), "Can not execute set-table-entry, Invalid argument!");
}

TEST_F(GlobalDataCommands, TableContentsListing)
{
    ASSERT_EQ(Run("create-global-table empty"), QString());
    ASSERT_EQ(Run("list-table-contents empty"), QString());
    EXPECT_EQ(Written().toStdString(), "number of entries in table empty: 0\n\n");
    ASSERT_EQ(Run("create-global-table two"), QString());
    ASSERT_EQ(Run("add-table-entry two 1 0.5"), QString());
    ASSERT_EQ(Run("add-table-entry two 1e6 -2"), QString());
    Output().clear();
    ASSERT_EQ(Run("list-table-contents two"), QString());
    EXPECT_EQ(Written().toStdString(), "number of entries in table two: 2\n"
                                       "  0\t           1\t         0.5\n"
                                       "  1\t     1000000\t          -2\n"
                                       "\n");
}

TEST_F(GlobalDataCommands, DefaultSystemNamesFromANodeAreRefused)
{
    ASSERT_EQ(Run("create-global-array ::shared"), QString());
    ASSERT_EQ(Run("create-global-table ::shared"), QString());
    // On the default system itself the "::" is dropped.
    EXPECT_EQ(VXC_GetGlobalArrayIndex("::shared"), VXC_GetGlobalArrayIndex("shared"));
    ASSERT_EQ(Run("set-array-entry ::shared 0 0 1"), QString());

    const int group = VXC_CreateNewNodeGroup("node_group");
    ASSERT_GE(group, 0);
    void* node = VXC_CreateNewNode(group, "node");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(VXC_SetSelectedNode(node), 1);
    EXPECT_EQ(VXC_GetGlobalArrayIndex("::shared"), -2);
    EXPECT_EQ(VXC_GetTableIndex("::shared"), -2);
    EXPECT_EQ(Run("set-array-entry ::shared 0 0 2"), "Can not execute set-array-entry, ERROR, global access denied!");
    EXPECT_EQ(Run("add-table-entry ::shared 0 2"), "Can not execute add-table-entry, ERROR, global access denied!");
    VXC_SetSelectedNode(nullptr);
    EXPECT_EQ(VXC_GetGlobalArrayValue(Array("shared"), 0, 0), 1.0);
    EXPECT_EQ(VXC_GetNumberOfTableRecords(Table("shared")), 0);
}

} // namespace
