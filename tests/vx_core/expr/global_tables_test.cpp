#include "expr/CVXGlobalArray.h"
#include "expr/CVXGlobalTable.h"
#include "expr_fixture.h"
#include "memory_stream.h"

#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using vx::test::MemoryStream;
using Points = std::vector<std::pair<double, double>>;

CVXGlobalTable makeTable(const Points& points)
{
    CVXGlobalTable table("T1");
    for (const auto& [x, y] : points) table.AddRecord(x, y, false);
    return table;
}

Points recordsOf(const CVXGlobalTable& table)
{
    Points points;
    for (int i = 0; i < table.GetNumberOfRecords(); ++i) {
        double x = 0.0, y = 0.0;
        table.GetRecord(i, x, y);
        points.emplace_back(x, y);
    }
    return points;
}

std::vector<std::vector<double>> cellsOf(const CVXGlobalArray& array)
{
    std::vector<std::vector<double>> cells(static_cast<size_t>(array.GetNumberOfRows()));
    for (int r = 0; r < array.GetNumberOfRows(); ++r)
        for (int c = 0; c < array.GetNumberOfCols(); ++c) cells[r].push_back(array.GetValue(r, c));
    return cells;
}

struct ValueCase
{
    const char* what;
    Points points;
    double x;
    double expected;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.what << " at x = " << c.x;
}

// Ascending and descending versions of the same three points give the same
// function: through (1,10), (2,20), (4,0).
const Points kAscending{{1, 10}, {2, 20}, {4, 0}};
const Points kDescending{{4, 0}, {2, 20}, {1, 10}};

class TableValueAt : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(TableValueAt, GivesTheValueOfThePiecewiseLinearFunction)
{
    const ValueCase& c = GetParam();
    EXPECT_DOUBLE_EQ(makeTable(c.points).GetValueAt(c.x), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableValueAt,
    ::testing::Values(ValueCase{"empty table", {}, 1.0, 0.0},
                      ValueCase{"one point", {{2, 5}}, -10.0, 5.0},
                      ValueCase{"ascending, between points", kAscending, 3.0, 10.0},
                      ValueCase{"ascending, first segment", kAscending, 1.5, 15.0},
                      ValueCase{"descending, between points", kDescending, 3.0, 10.0},
                      ValueCase{"descending, last segment", kDescending, 1.5, 15.0},
                      ValueCase{"ascending, below the range", kAscending, 0.0, 0.0},
                      ValueCase{"ascending, above the range", kAscending, 5.0, -10.0},
                      ValueCase{"descending, below the range", kDescending, 0.0, 0.0},
                      ValueCase{"descending, above the range", kDescending, 5.0, -10.0},
                      ValueCase{"step: left of it", {{0, 0}, {1, 10}, {1, 20}, {2, 30}}, 0.5, 5.0},
                      ValueCase{"step: right of it", {{0, 0}, {1, 10}, {1, 20}, {2, 30}}, 1.5, 25.0},
                      ValueCase{"step: at its x the later point", {{0, 0}, {1, 10}, {1, 20}, {2, 30}}, 1.0, 20.0},
                      ValueCase{"two points with one x, at it", {{1, 10}, {1, 20}}, 1.0, 20.0},
                      ValueCase{"two points with one x, beyond it", {{1, 10}, {1, 20}}, 3.0, 20.0},
                      ValueCase{"unsorted: first segment holding x", {{0, 0}, {2, 2}, {1, 10}}, 1.5, 1.5},
                      ValueCase{"unsorted: extrapolation from the outermost",
                                {{1, 10}, {4, 0}, {2, 20}}, 5.0, -10.0}));

TEST(GlobalTable, ExactHitGivesTheStoredValueBitForBit)
{
    // Interpolating to the end point would give 0.7 + (0.1 - 0.7) = 0.09999999999999998.
    const CVXGlobalTable table = makeTable({{1, 0.7}, {2, 0.1}, {3, 0.5}});
    EXPECT_EQ(table.GetValueAt(2.0), 0.1);
    EXPECT_EQ(table.GetValueAt(1.0), 0.7);
    EXPECT_TRUE(std::isnan(table.GetValueAt(std::nan(""))));
}

TEST(GlobalTable, SortedAddReplacesInsertsOrAppends)
{
    CVXGlobalTable table = makeTable({{1, 1}, {2, 2}, {3, 3}});
    EXPECT_EQ(table.AddRecord(2, 20, true), 1);
    EXPECT_EQ(recordsOf(table), (Points{{1, 1}, {2, 20}, {3, 3}}));
    table.AddRecord(2, 7, false);
    EXPECT_EQ(recordsOf(table), (Points{{1, 1}, {2, 20}, {3, 3}, {2, 7}}));
    table.AddRecord(0, 0, true);
    table.AddRecord(9, 9, true);
    EXPECT_EQ(recordsOf(table), (Points{{0, 0}, {1, 1}, {2, 20}, {3, 3}, {2, 7}, {9, 9}}));

    // 3 is the first larger x, so 2.5 goes before it, in front of everything.
    CVXGlobalTable unsorted = makeTable({{3, 0}, {1, 0}, {2, 0}});
    unsorted.AddRecord(2.5, 1, true);
    EXPECT_EQ(recordsOf(unsorted), (Points{{2.5, 1}, {3, 0}, {1, 0}, {2, 0}}));

    double x = -1.0, y = -1.0;
    EXPECT_EQ(unsorted.GetRecord(4, x, y), 0);
    EXPECT_EQ(unsorted.GetRecord(-1, x, y), 0);
    EXPECT_EQ(x, -1.0);
    EXPECT_EQ(unsorted.RemoveContents(), 1);
    EXPECT_EQ(unsorted.GetNumberOfRecords(), 0);
    EXPECT_STREQ(unsorted.GetName().GetString(), "T1");
}

TEST(GlobalTable, DistanceToTheNextPinPoint)
{
    EXPECT_EQ(CVXGlobalTable().GetDXToNextPinPoint(3.0), 0.0);
    const CVXGlobalTable table = makeTable({{0, 0}, {10, 0}, {30, 0}});
    EXPECT_EQ(table.GetDXToNextPinPoint(5.0), 5.0);
    EXPECT_EQ(table.GetDXToNextPinPoint(10.0), 20.0); // x(i) <= x holds on the pin point
    EXPECT_EQ(table.GetDXToNextPinPoint(35.0), -5.0); // past the end: x(last) - x
    EXPECT_EQ(table.GetDXToNextPinPoint(-5.0), 35.0);
}

TEST(GlobalArray, SetSizeKeepsCellsAndRefusesToShrinkBothWays)
{
    CVXGlobalArray array("A");
    array.SetValue(1, 2, 12.0);
    array.SetValue(0, 0, 1.0);
    ASSERT_EQ(cellsOf(array), (std::vector<std::vector<double>>{{1, 0, 0}, {0, 0, 12}}));

    EXPECT_EQ(array.SetSize(1, 2), 1); // both shrink: no change
    EXPECT_EQ(array.GetNumberOfRows(), 2);
    EXPECT_EQ(array.GetNumberOfCols(), 3);

    array.SetSize(1, 4); // only the rows shrink
    EXPECT_EQ(cellsOf(array), (std::vector<std::vector<double>>{{1, 0, 0, 0}}));

    array.SetSize(3, 2); // only the columns shrink, rows grow 0-filled
    EXPECT_EQ(cellsOf(array), (std::vector<std::vector<double>>{{1, 0}, {0, 0}, {0, 0}}));

    EXPECT_EQ(array.SetSize(-1, 5), 0);
    EXPECT_EQ(array.GetNumberOfRows(), 3);
}

TEST(GlobalArray, SetValueGrowsToHoldTheCell)
{
    CVXGlobalArray array("A");
    EXPECT_EQ(array.SetValue(3, 4, 1.5), 1);
    EXPECT_EQ(array.GetNumberOfRows(), 4);
    EXPECT_EQ(array.GetNumberOfCols(), 5);
    double sum = 0.0;
    for (const auto& row : cellsOf(array))
        for (double v : row) sum += v;
    EXPECT_EQ(sum, 1.5);
    EXPECT_EQ(array.GetValue(3, 4), 1.5);

    array.SetValue(0, 6, 2.0); // grows the columns only, never the rows back
    EXPECT_EQ(array.GetNumberOfRows(), 4);
    EXPECT_EQ(array.GetNumberOfCols(), 7);
    EXPECT_EQ(array.GetValue(3, 4), 1.5);

    EXPECT_EQ(array.SetValue(-1, 0, 9.0), 0);
    EXPECT_EQ(array.SetValue(0, -1, 9.0), 0);
    EXPECT_EQ(array.GetNumberOfRows(), 4);
    EXPECT_EQ(array.GetValue(9, 9), 0.0); // outside the array
}

TEST(GlobalArray, CopyIsIndependent)
{
    CVXGlobalArray array("A");
    array.SetValue(0, 1, 3.0);
    CVXGlobalArray copy(array);
    copy.SetValue(0, 1, 4.0);
    EXPECT_EQ(array.GetValue(0, 1), 3.0);
    EXPECT_STREQ(copy.GetName().GetString(), "A");
}

class GlobalDataFiles : public vx::test::ExprTest
{
protected:
    QString pathOf(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir_;
};

TEST_F(GlobalDataFiles, TableExportIsByteExact)
{
    const CVXGlobalTable table = makeTable({{1, -2.5}, {1e-3, 12345.678}});
    const QString path = pathOf("table.txt");
    EXPECT_EQ(table.Export(path.toUtf8().constData()), 1);
    EXPECT_EQ(vx::test::readFile(path), QByteArray("1.000000000000e+00\t-2.500000000000e+00\r\n"
                                                   "1.000000000000e-03\t1.234567800000e+04\r\n"));
    EXPECT_EQ(TakeMessages(), QStringLiteral("exporting table T1 to %1 ... done!\n").arg(path));
}

TEST_F(GlobalDataFiles, ArrayExportIsByteExact)
{
    CVXGlobalArray array("A1");
    array.SetValue(0, 0, 1.0);
    array.SetValue(1, 2, -0.25);
    const QString path = pathOf("array.txt");
    EXPECT_EQ(array.Export(path.toUtf8().constData()), 1);
    EXPECT_EQ(vx::test::readFile(path),
              QByteArray("1.000000000000e+00\t0.000000000000e+00\t0.000000000000e+00\r\n"
                         "0.000000000000e+00\t0.000000000000e+00\t-2.500000000000e-01\r\n"));
    EXPECT_EQ(TakeMessages(), QStringLiteral("exporting array A1 to %1 ... done!\n").arg(path));
}

TEST_F(GlobalDataFiles, ExportToAnUnwritablePathFails)
{
    const QString path = pathOf("missing/folder/table.txt");
    EXPECT_EQ(makeTable({{1, 2}}).Export(path.toUtf8().constData()), 0);
    EXPECT_EQ(CVXGlobalArray("A").Export(path.toUtf8().constData()), 0);
    const auto lines = sink_->lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].category, vx::io::CalcError);
    // The system's reason follows the file.
    const QString error = QStringLiteral("*** error *** cannot write file '%1': ").arg(path);
    EXPECT_TRUE(lines[1].text.startsWith(error) && lines[1].text.size() > error.size() + 1) << lines[1].text.toStdString();
    EXPECT_FALSE(TakeMessages().contains(QLatin1String("done!")));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(GlobalDataFiles, ImportReadsWhatExportWrites)
{
    const Points points{{1, -2.5}, {1e-3, 12345.678}, {-7.125e-20, 3e300}};
    const QString path = pathOf("table.txt");
    makeTable(points).Export(path.toUtf8().constData());
    CVXGlobalTable table = makeTable({{5, 5}});
    TakeMessages();
    EXPECT_EQ(table.Import(path.toUtf8().constData()), 1);
    EXPECT_EQ(recordsOf(table), points);
    EXPECT_EQ(TakeMessages(), QStringLiteral("importing table 'T1' from %1 ... done!\n").arg(path));

    CVXGlobalArray array("A");
    array.SetValue(1, 1, 0.5);
    array.SetValue(0, 0, -1e-9);
    array.Export(path.toUtf8().constData());
    CVXGlobalArray reread("B");
    EXPECT_EQ(reread.Import(path.toUtf8().constData()), 1);
    EXPECT_EQ(cellsOf(reread), cellsOf(array));
}

TEST_F(GlobalDataFiles, ImportSkipsCommentsAndFillsShortRows)
{
    const QString path = pathOf("data.txt");
    vx::test::writeFile(path, "# x y\r\n\r\n  $ note\r\n1 2\r\n  3\t 4  \r\n\t\n5e-1 -6");
    CVXGlobalTable table("T");
    EXPECT_EQ(table.Import(path.toUtf8().constData()), 1);
    EXPECT_EQ(recordsOf(table), (Points{{1, 2}, {3, 4}, {0.5, -6}}));

    vx::test::writeFile(path, "1 2 3\n# comment\n4\n");
    CVXGlobalArray array("A");
    EXPECT_EQ(array.Import(path.toUtf8().constData()), 1);
    EXPECT_EQ(cellsOf(array), (std::vector<std::vector<double>>{{1, 2, 3}, {4, 0, 0}}));
}

TEST_F(GlobalDataFiles, BadLineFailsAndLeavesTheObjectUnchanged)
{
    const QString path = pathOf("bad.txt");
    struct Bad
    {
        QByteArray content;
        int line;
        bool tableOnly;
    };
    // A decimal comma is no number: the files are locale-independent.
    for (const Bad& bad : {Bad{"1 2\n3 x\n", 2, false}, Bad{"1 2\n\n1,5 2\n", 3, false},
                           Bad{"1 2\n3 4 5\n", 2, true}, Bad{"7\n", 1, true}}) {
        vx::test::writeFile(path, bad.content);
        CVXGlobalTable table = makeTable({{1, 1}});
        TakeMessages();
        EXPECT_EQ(table.Import(path.toUtf8().constData()), 0) << bad.content.constData();
        EXPECT_EQ(recordsOf(table), (Points{{1, 1}}));
        EXPECT_TRUE(TakeMessages().contains(QStringLiteral("line %1 of file '%2'").arg(bad.line).arg(path)))
            << bad.content.constData();
        if (bad.tableOnly) continue;
        CVXGlobalArray array("A");
        array.SetValue(0, 0, 8.0);
        EXPECT_EQ(array.Import(path.toUtf8().constData()), 0);
        EXPECT_EQ(cellsOf(array), (std::vector<std::vector<double>>{{8}}));
    }
}

TEST_F(GlobalDataFiles, MissingFileMessagesDifferForTablesAndArrays)
{
    const QString path = pathOf("none.txt");
    CVXGlobalTable table = makeTable({{1, 1}});
    EXPECT_EQ(table.Import(path.toUtf8().constData()), 0);
    EXPECT_EQ(table.GetNumberOfRecords(), 1);
    auto lines = sink_->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, QStringLiteral("importing table 'T1' from %1 ... ").arg(path));
    EXPECT_EQ(lines[1].category, vx::io::Error);
    EXPECT_EQ(lines[1].text, QStringLiteral("cannot open file '%1'\n").arg(path));
    TakeMessages();

    CVXGlobalArray array("A1");
    EXPECT_EQ(array.Import(path.toUtf8().constData()), 0);
    lines = sink_->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, QStringLiteral("importing array 'A1' from %1 ... ").arg(path));
    EXPECT_EQ(lines[1].category, vx::io::Message);
    EXPECT_EQ(lines[1].text, QStringLiteral("*** error: file '%1' not found. ***\n").arg(path));
}

TEST(GlobalDataStreams, RecordsRoundTrip)
{
    const CVXGlobalTable table = makeTable({{1, 2}, {-3, 4.5}});
    CVXGlobalArray array("A2");
    array.SetValue(2, 1, 7.0);
    MemoryStream out;
    EXPECT_TRUE(table.Write(out.chunked));
    EXPECT_TRUE(array.Write(out.chunked));
    EXPECT_TRUE(CVXGlobalArray().Write(out.chunked));

    MemoryStream in(out.bytes);
    CVXGlobalTable tableRead = makeTable({{9, 9}});
    CVXGlobalArray arrayRead("old");
    arrayRead.SetValue(5, 5, 1.0);
    CVXGlobalArray emptyRead("x");
    emptyRead.SetValue(0, 0, 1.0);
    EXPECT_TRUE(tableRead.Read(in.chunked));
    EXPECT_TRUE(arrayRead.Read(in.chunked));
    EXPECT_TRUE(emptyRead.Read(in.chunked));
    EXPECT_TRUE(in.device.atEnd());
    EXPECT_STREQ(tableRead.GetName().GetString(), "T1");
    EXPECT_EQ(recordsOf(tableRead), recordsOf(table));
    EXPECT_STREQ(arrayRead.GetName().GetString(), "A2");
    EXPECT_EQ(cellsOf(arrayRead), cellsOf(array));
    EXPECT_EQ(emptyRead.GetNumberOfRows(), 0);
    EXPECT_EQ(emptyRead.GetNumberOfCols(), 0);
}

TEST(GlobalDataStreams, CorruptCountsGiveEmptyObjects)
{
    for (const qint32 count : {qint32(-1), qint32(1000000)}) {
        MemoryStream out;
        CVXString("T").Write(out.chunked);
        out.data << count << 1.0 << 2.0;
        MemoryStream in(out.bytes);
        CVXGlobalTable table = makeTable({{1, 1}});
        EXPECT_FALSE(table.Read(in.chunked));
        EXPECT_EQ(in.data.status(), QDataStream::ReadCorruptData);
        EXPECT_EQ(table.GetNumberOfRecords(), 0);
    }
    // 50000 x 50000 cells cannot follow in a few bytes.
    MemoryStream out;
    CVXString("A").Write(out.chunked);
    out.data << qint32(50000) << qint32(50000) << 1.0;
    MemoryStream in(out.bytes);
    CVXGlobalArray array("A");
    EXPECT_FALSE(array.Read(in.chunked));
    EXPECT_EQ(array.GetNumberOfRows(), 0);
}

} // namespace
