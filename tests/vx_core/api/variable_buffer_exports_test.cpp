// States, buffers, variables, string variables, functions, tables and arrays
// through the exported C functions, as a host calls them: the failure values
// of stray indices and handles, and the results of the documented cases.
#include "vx_core/api/vx_core.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <string>

namespace {

class VariableBufferExports : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(VXC_InitializeExternalConstChar(nullptr, false)); }

    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    void TearDown() override
    {
        while (VXC_ColineOutputSinkCount() > 0) VXC_ColineOutputSinkDelete(VXC_ColineOutputSinkIdOfSink(0));
    }

    static std::string stringVariable(const char* name)
    {
        char* text = nullptr;
        return VXC_GetVariableString(name, &text) && text ? std::string(text) : std::string("<none>");
    }

    // A unique name per test, so that the process-wide system may keep what
    // earlier tests created.
    static std::string unique(const char* stem)
    {
        return std::string(stem) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    QTemporaryDir dir_;
};

TEST_F(VariableBufferExports, StrayStateAndBufferIndicesGiveTheFailureValue)
{
    EXPECT_STREQ(VXC_GetBufferName(-1), "");
    EXPECT_STREQ(VXC_GetBufferName(1 << 20), "");
    EXPECT_STREQ(VXC_GetStateName(-1), "");
    EXPECT_EQ(VXC_SetBufferName(1 << 20, "x"), 0);
    EXPECT_EQ(VXC_GetNumLinesInBuffer(-3), 0);
    EXPECT_EQ(VXC_GetBufferLineStepVal(-1, 0), 0.0);
    EXPECT_EQ(VXC_GetBufferLineTemperature(0, 1 << 20), 0.0);
    EXPECT_EQ(VXC_ClearBufferContent(1 << 20), 0);
    // The comment of a line that does not exist is still an array to delete.
    const std::unique_ptr<char[]> comment(VXC_GetBufferLineComment(1 << 20, 0));
    ASSERT_NE(comment, nullptr);
    EXPECT_STREQ(comment.get(), "");
}

TEST_F(VariableBufferExports, BufferLinesKeepStepValueTemperatureAndComment)
{
    const std::string name = unique("buf");
    const int buffer = VXC_CreateNewBuffer(name.c_str());
    ASSERT_GE(buffer, 0);
    EXPECT_EQ(VXC_CreateNewBuffer(name.c_str()), -1);
    EXPECT_EQ(VXC_GetActiveBufferHandle(), buffer);
    EXPECT_EQ(VXC_GetBufferHandle(name.c_str(), 1), buffer);
    EXPECT_EQ(VXC_GetNumBuffers(), buffer + 1);

    double temperature = 0.0;
    ASSERT_TRUE(VXC_GetCalcVariable("T", &temperature, false, true));
    // Stored out of order: lines are kept sorted by step value.
    ASSERT_EQ(VXC_StoreStateInBufferLine(buffer, 20.0, "second", 0), 1);
    ASSERT_EQ(VXC_StoreStateInBufferLine(buffer, 10.0, nullptr, 0), 1);
    ASSERT_EQ(VXC_GetNumLinesInBuffer(buffer), 2);
    EXPECT_EQ(VXC_GetBufferLineStepVal(buffer, 0), 10.0);
    EXPECT_EQ(VXC_GetBufferLineStepVal(buffer, 1), 20.0);
    EXPECT_DOUBLE_EQ(VXC_GetBufferLineTemperature(buffer, 1), temperature);
    const std::unique_ptr<char[]> first(VXC_GetBufferLineComment(buffer, 0));
    const std::unique_ptr<char[]> second(VXC_GetBufferLineComment(buffer, 1));
    EXPECT_STREQ(first.get(), "");
    EXPECT_STREQ(second.get(), "second");

    EXPECT_EQ(VXC_SetBufferName(buffer, "renamed buffer"), 1);
    EXPECT_STREQ(VXC_GetBufferName(buffer), "renamed buffer");
    EXPECT_EQ(VXC_ClearBufferContent(buffer), 1);
    EXPECT_EQ(VXC_GetNumLinesInBuffer(buffer), 0);
}

TEST_F(VariableBufferExports, StatesAreNamedOnce)
{
    const std::string name = unique("state");
    const int state = VXC_CreateNewState(name.c_str());
    ASSERT_GE(state, 0);
    EXPECT_EQ(VXC_CreateNewState(name.c_str()), -1);
    EXPECT_EQ(VXC_GetNumStates(), state + 1);
    EXPECT_STREQ(VXC_GetStateName(state), name.c_str());
}

TEST_F(VariableBufferExports, VariablesStringVariablesAndTheirNames)
{
    ASSERT_EQ(VXC_SetVariableValue("xv", 2.5), 1);
    double value = 0.0;
    ASSERT_EQ(VXC_GetVariableValue("xv", &value), 1);
    EXPECT_EQ(value, 2.5);
    EXPECT_STREQ(VXC_GetVariableName(VXC_GetNumberOfVariables() - 1), "xv");
    EXPECT_EQ(VXC_GetVariableName(-1), nullptr);
    EXPECT_EQ(VXC_GetVariableName(VXC_GetNumberOfVariables()), nullptr);

    // A name in use by another kind is refused, as is the empty name.
    EXPECT_EQ(VXC_SetVariableString("xv", "text"), 0);
    EXPECT_EQ(VXC_SetVariableString("", "text"), 0);
    ASSERT_EQ(VXC_SetVariableString("sv", "text"), 1);
    EXPECT_EQ(VXC_SetVariableValue("sv", 1.0), 0);
    EXPECT_EQ(stringVariable("sv"), "text");
    EXPECT_STREQ(VXC_GetStringVariableName(VXC_GetNumberOfStringVariables() - 1), "sv");
    EXPECT_EQ(VXC_GetStringVariableName(-1), nullptr);

    EXPECT_EQ(VXC_IsValidStringVariableName("::name_1"), 1);
    EXPECT_EQ(VXC_IsValidStringVariableName("two words"), 0);
    EXPECT_EQ(VXC_IsValidStringVariableName(""), 0);
}

TEST_F(VariableBufferExports, StringVariableHidesTheBuiltInOfTheSameName)
{
    const std::string builtIn = stringVariable("IO_WORKING_DIRECTORY");
    ASSERT_NE(builtIn, "<none>");
    EXPECT_EQ(QDir(QString::fromLatin1(builtIn.c_str())).canonicalPath(), QDir::current().canonicalPath());
    ASSERT_EQ(VXC_SetVariableString("io_working_directory", "mine"), 1);
    EXPECT_EQ(stringVariable("IO_WORKING_DIRECTORY"), "mine");
}

TEST_F(VariableBufferExports, FormattingCountsAndFillsConversions)
{
    int count = -1;
    EXPECT_EQ(VXC_GetNumVarArgs("50\\% of %s", &count), 1);
    EXPECT_EQ(count, 1);

    ASSERT_EQ(VXC_SetVariableValue("fv", 3.5), 1);
    char fv[] = "fv";
    char negative[] = "-2.9";
    char* arguments[] = {fv, negative, nullptr};
    ASSERT_EQ(VXC_FormatVariableString("a=%.1f b=%d end", arguments, "target"), 1);
    EXPECT_EQ(stringVariable("target"), "a=3.5 b=-2 end");

    // Too few values (a null entry) or one that does not evaluate: 0 and the
    // target keeps its text.
    char* tooFew[] = {fv, nullptr};
    EXPECT_EQ(VXC_FormatVariableString("%g and %g", tooFew, "target"), 0);
    char nonsense[] = "no_such_name";
    char* bad[] = {nonsense, nullptr};
    EXPECT_EQ(VXC_FormatVariableString("%g", bad, "target"), 0);
    EXPECT_EQ(stringVariable("target"), "a=3.5 b=-2 end");
}

TEST_F(VariableBufferExports, FunctionsAreCreatedOnceAndValued)
{
    const std::string name = unique("fn");
    const int index = VXC_CreateNewFunction(name.c_str(), "2*3");
    ASSERT_GE(index, 0);
    EXPECT_EQ(VXC_CreateNewFunction(name.c_str(), "1"), -1);
    EXPECT_EQ(VXC_CreateNewFunction("fn_without_expression", nullptr), -1);
    EXPECT_STREQ(VXC_GetFunctionName(index), name.c_str());
    EXPECT_EQ(VXC_GetFunctionName(-1), nullptr);
    EXPECT_EQ(VXC_GetFunctionName(VXC_GetNumberOfFunctions()), nullptr);

    double value = 0.0;
    ASSERT_EQ(VXC_GetFunctionValue(index, &value), 1);
    EXPECT_EQ(value, 6.0);
    char* functionName = nullptr;
    char* expression = nullptr;
    ASSERT_EQ(VXC_GetFunctionDataIndex(index, &functionName, &expression), 1);
    EXPECT_STREQ(functionName, name.c_str());
    EXPECT_STREQ(expression, "2*3");
    EXPECT_EQ(VXC_GetFunctionDataIndex(-1, &functionName, &expression), 0);

    EXPECT_EQ(VXC_SetFunctionData(name.c_str(), "7"), 1);
    ASSERT_EQ(VXC_GetFunctionData(name.c_str(), &expression, 0), 1);
    EXPECT_STREQ(expression, "7");
}

TEST_F(VariableBufferExports, TablesKeepSortedPinPointsAndRoundTripThroughFiles)
{
    const std::string name = unique("tab");
    const int index = VXC_CreateNewTable(name.c_str());
    ASSERT_GE(index, 0);
    EXPECT_EQ(VXC_CreateNewTable(name.c_str()), -1);
    void* table = VXC_GetTableHandle(index);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(VXC_GetTableHandle(-1), nullptr);
    EXPECT_EQ(VXC_GetTableIndex(name.c_str()), index);
    EXPECT_STREQ(VXC_GetTableName(table), name.c_str());

    for (const double x : {3.0, 1.0, 2.0}) ASSERT_EQ(VXC_AddTableRecord(table, x, 10 * x, 1), 1);
    // An equal x replaces; only the low byte of the switch counts (256 is unsorted).
    ASSERT_EQ(VXC_AddTableRecord(table, 2.0, -1.0, 1), 1);
    ASSERT_EQ(VXC_AddTableRecord(table, 0.5, 5.0, 256), 1);
    ASSERT_EQ(VXC_GetNumberOfTableRecords(table), 4);
    const double expected[][2] = {{1, 10}, {2, -1}, {3, 30}, {0.5, 5}};
    for (int i = 0; i < 4; ++i) {
        double x = 0.0;
        double y = 0.0;
        ASSERT_EQ(VXC_GetTableRecord(table, i, &x, &y), 1);
        EXPECT_EQ(x, expected[i][0]);
        EXPECT_EQ(y, expected[i][1]);
    }
    double x = 7.0;
    EXPECT_EQ(VXC_GetTableRecord(table, 4, &x, nullptr), 0);
    EXPECT_EQ(x, 7.0);

    const QByteArray file = dir_.filePath("table.txt").toUtf8();
    ASSERT_EQ(VXC_ExportGlobalTable(table, file.constData()), 1);
    const int copyIndex = VXC_CreateNewTable(unique("tab_copy").c_str());
    void* copy = VXC_GetTableHandle(copyIndex);
    ASSERT_EQ(VXC_ImportGlobalTable(copy, file.constData()), 1);
    EXPECT_EQ(VXC_GetNumberOfTableRecords(copy), 4);
    EXPECT_EQ(VXC_ImportGlobalTable(copy, dir_.filePath("missing.txt").toUtf8().constData()), 0);
}

TEST_F(VariableBufferExports, RemovedTableOrArrayHandleIsNeverUsed)
{
    void* table = VXC_GetTableHandle(VXC_CreateNewTable(unique("gone").c_str()));
    void* array = VXC_GetGlobalArrayHandle(VXC_CreateNewGlobalArray(unique("gone").c_str()));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(VXC_RemoveTable(table), 1);
    ASSERT_EQ(VXC_RemoveGlobalArray(array), 1);
    EXPECT_EQ(VXC_RemoveTable(table), 0);
    EXPECT_EQ(VXC_RemoveGlobalArray(array), 0);
    // Each answers its failure value; a dereference would show under the sanitizer.
    EXPECT_EQ(VXC_GetTableName(table), nullptr);
    EXPECT_EQ(VXC_GetNumberOfTableRecords(table), 0);
    EXPECT_EQ(VXC_AddTableRecord(table, 1.0, 1.0, 0), 0);
    EXPECT_EQ(VXC_GetGlobalArrayName(array), nullptr);
    EXPECT_EQ(VXC_GetNumberOfGlobalArrayRows(array), 0);
    EXPECT_EQ(VXC_SetGlobalArrayValue(array, 0, 0, 1.0), 0);
    EXPECT_EQ(VXC_GetGlobalArrayValue(array, 0, 0), 0.0);
    EXPECT_EQ(VXC_ExportGlobalArray(array, dir_.filePath("a.txt").toUtf8().constData()), 0);
}

TEST_F(VariableBufferExports, ArrayGrowsToHoldACellWithinItsLimit)
{
    void* array = VXC_GetGlobalArrayHandle(VXC_CreateNewGlobalArray(unique("arr").c_str()));
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(VXC_SetGlobalArrayValue(array, 2, 3, 1.5), 1);
    EXPECT_EQ(VXC_GetNumberOfGlobalArrayRows(array), 3);
    EXPECT_EQ(VXC_GetNumberOfGlobalArrayCols(array), 4);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(VXC_GetGlobalArrayValue(array, row, col), row == 2 && col == 3 ? 1.5 : 0.0);

    // Negative indices and a growth past 10^7 cells change nothing.
    struct Case
    {
        int row;
        int col;
    };
    for (const Case c : {Case{-1, 0}, Case{0, -1}, Case{1'000'000'000, 0}, Case{3'000'000, 4}})
        EXPECT_EQ(VXC_SetGlobalArrayValue(array, c.row, c.col, 9.0), 0) << c.row << ", " << c.col;
    EXPECT_EQ(VXC_GetNumberOfGlobalArrayRows(array), 3);
    EXPECT_EQ(VXC_GetNumberOfGlobalArrayCols(array), 4);

    const QByteArray file = dir_.filePath("array.txt").toUtf8();
    ASSERT_EQ(VXC_ExportGlobalArray(array, file.constData()), 1);
    void* copy = VXC_GetGlobalArrayHandle(VXC_CreateNewGlobalArray(unique("arr_copy").c_str()));
    ASSERT_EQ(VXC_ImportGlobalArray(copy, file.constData()), 1);
    EXPECT_EQ(VXC_GetNumberOfGlobalArrayRows(copy), 3);
    EXPECT_EQ(VXC_GetGlobalArrayValue(copy, 2, 3), 1.5);
}

TEST_F(VariableBufferExports, WriteOutStringIsOneMessage)
{
    const QString log = dir_.filePath("out.log");
    const int sink = VXC_ColineOutputSinkAddFileSink("write-out", log.toUtf8().constData());
    ASSERT_GT(sink, 0);
    ASSERT_EQ(VXC_ColineOutputSinkSetCategory(sink, 1), 1);
    VXC_WriteOutString("first", true);
    VXC_WriteOutString("second", false);
    VXC_WriteOutString(" part", true);
    VXC_FlushStdOut();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file sink heads its file with a "; touched" line of its own.
    const std::string text = QString::fromUtf8(file.readAll()).toStdString();
    const std::string expected = "\nfirst\nsecond part\n";
    ASSERT_GE(text.size(), expected.size()) << text;
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
}

} // namespace
