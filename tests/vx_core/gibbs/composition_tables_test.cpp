// Composition tables of a Gibbs system (units, activation, removal,
// properties) and composition files (save, read, view, malformed files).

#include "element_system.h"
#include "gibbs_fixture.h"

#include "text_helpers.h"

#include <QFile>

#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

using vx::test::GibbsTest;

using vx::test::kMassC;
using vx::test::kMassCr;
using vx::test::kMassFe;
using vx::test::w;
using vx::test::x;

// A system without phases holding the elements (name, molar mass), the
// reference element and the mole fractions of the others.
void setElements(CVXGibbs& gibbs, std::initializer_list<std::pair<const char*, double>> elements,
                 const char* reference, std::initializer_list<std::pair<const char*, double>> fractions)
{
    vx::test::setElements(gibbs, elements, reference);
    for (const auto& [name, fraction] : fractions) gibbs.Elements[gibbs.GetElementIndex(name)].MoleFraction = fraction;
    gibbs.UpdateComposition(2);
}

std::vector<double> tableValues(const CVXGibbs& g, int table)
{
    const myCArray<double>& v = g.CompositionTables[table].Values;
    return {v.GetData(), v.GetData() + v.GetSize()};
}

class CompositionTables : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        setElements(g_, {{"FE", kMassFe}, {"C", kMassC}, {"VA", 0.0}}, "FE", {{"C", 0.01}});
    }
    CVXGibbs g_;
};

// ---- units -------------------------------------------------------------------

TEST_F(CompositionTables, MoleFractionToWeightPercentGivesTheMassBalance)
{
    ASSERT_EQ(g_.CreateNewCompositionTable("steel"), 1);
    ASSERT_TRUE(g_.ConvertCompositionTable(0, CVXGibbs::WeightPercent));
    const double wC = 100 * 0.01 * kMassC / (0.01 * kMassC + 0.99 * kMassFe);
    EXPECT_EQ(g_.CompositionTables[0].Unit, CVXGibbs::WeightPercent);
    EXPECT_NEAR(tableValues(g_, 0)[1], wC, 1e-12);
    EXPECT_NEAR(tableValues(g_, 0)[0], 100 - wC, 1e-12);
    EXPECT_EQ(tableValues(g_, 0)[2], 0.0);
}

TEST_F(CompositionTables, EveryUnitConvertsBackToTheSameMoleFractions)
{
    CVXGibbs g;
    setElements(g, {{"FE", kMassFe}, {"CR", kMassCr}, {"C", kMassC}, {"VA", 0.0}}, "FE", {{"CR", 0.18}, {"C", 0.004}});
    ASSERT_EQ(g.CreateNewCompositionTable("x"), 1);
    const std::vector<double> start = tableValues(g, 0);
    // u-fractions use the substitutional sum (Fe and Cr): x_C / (1 - x_C).
    const double uC = 0.004 / (1 - 0.004);
    const struct
    {
        int unit;
        double carbon; // the table's value for C in that unit
    } cases[] = {
        {CVXGibbs::WeightFraction, 0.004 * kMassC / (0.004 * kMassC + 0.18 * kMassCr + 0.816 * kMassFe)},
        {CVXGibbs::WeightPercent, 100 * 0.004 * kMassC / (0.004 * kMassC + 0.18 * kMassCr + 0.816 * kMassFe)},
        {CVXGibbs::UFraction, uC},
        {CVXGibbs::MolePercent, 0.4},
        {CVXGibbs::UPercent, 100 * uC},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(g.ConvertCompositionTable(0, c.unit)) << c.unit;
        EXPECT_NEAR(tableValues(g, 0)[2], c.carbon, 1e-12 * std::max(1.0, c.carbon)) << c.unit;
        ASSERT_TRUE(g.ConvertCompositionTable(0, CVXGibbs::MoleFraction)) << c.unit;
        for (size_t i = 0; i < start.size(); ++i) EXPECT_NEAR(tableValues(g, 0)[i], start[i], 1e-12) << c.unit;
    }
}

TEST_F(CompositionTables, UnknownUnitKeepsTheValuesAndMismatchedTablesAreRefused)
{
    g_.CreateNewCompositionTable("t");
    const std::vector<double> before = tableValues(g_, 0);
    EXPECT_TRUE(g_.ConvertCompositionTable(0, 7));
    EXPECT_EQ(g_.CompositionTables[0].Unit, 7);
    EXPECT_EQ(tableValues(g_, 0), before);

    g_.CompositionTables[0].Values.SetSize(2);
    EXPECT_FALSE(g_.ConvertCompositionTable(0, CVXGibbs::MoleFraction));
    EXPECT_EQ(g_.CompositionTables[0].Unit, 7);
    EXPECT_FALSE(g_.ConvertCompositionTable(1, CVXGibbs::MoleFraction));
    EXPECT_FALSE(g_.ConvertCompositionTable(-1, CVXGibbs::MoleFraction));
}

TEST_F(CompositionTables, UFractionsWithoutSubstitutionalElementAreRefused)
{
    CVXGibbs g;
    setElements(g, {{"C", kMassC}, {"N", 14.007}, {"VA", 0.0}}, "C", {{"N", 0.5}});
    g.CreateNewCompositionTable("interstitials");
    EXPECT_FALSE(g.ConvertCompositionTable(0, CVXGibbs::UFraction));
    EXPECT_EQ(g.CompositionTables[0].Unit, CVXGibbs::MoleFraction);
    EXPECT_DOUBLE_EQ(tableValues(g, 0)[1], 0.5);
}

// ---- creation, activation, removal ----------------------------------------------

TEST_F(CompositionTables, CreatedInWeightPercentThenOverwrittenByMoleFractions)
{
    g_.CompositionUnit = CVXGibbs::WeightPercent;
    g_.CreateNewCompositionTable("t");
    EXPECT_EQ(g_.GetActiveCompositionTableIndex(), 0);
    EXPECT_DOUBLE_EQ(tableValues(g_, 0)[1], w(g_, "C"));
    EXPECT_EQ(g_.CompositionTables[0].ReferenceElement, 0);

    ASSERT_TRUE(g_.SetTotalAmountOfElement(1, 0.02, false, 1, true));
    EXPECT_DOUBLE_EQ(tableValues(g_, 0)[1], 0.02);
    EXPECT_EQ(g_.CompositionTables[0].Unit, CVXGibbs::WeightPercent);
}

TEST_F(CompositionTables, ActivatingWithApplyRestoresTheStoredComposition)
{
    g_.CompositionUnit = CVXGibbs::WeightPercent;
    g_.CreateNewCompositionTable("one percent C");
    const double wC = w(g_, "C");
    ASSERT_TRUE(g_.SetTotalAmountOfElement(1, 0.05, false, 1, false));

    EXPECT_TRUE(g_.SetActiveCompositionTable(-1, true)); // clears, applies nothing
    EXPECT_EQ(g_.GetActiveCompositionTableIndex(), -1);
    EXPECT_DOUBLE_EQ(x(g_, "C"), 0.05);

    EXPECT_TRUE(g_.SetActiveCompositionTable(0, true));
    EXPECT_NEAR(w(g_, "C"), wC, 1e-12);
    EXPECT_NEAR(x(g_, "C"), 0.01, 1e-12);
    EXPECT_FALSE(g_.SetActiveCompositionTable(-2, false));
    EXPECT_FALSE(g_.SetActiveCompositionTable(1, false));
    EXPECT_EQ(g_.GetActiveCompositionTableIndex(), 0);
}

TEST_F(CompositionTables, RemovalKeepsTheActiveTable)
{
    for (const char* name : {"A", "B", "C"}) g_.CreateNewCompositionTable(name);
    ASSERT_EQ(g_.GetActiveCompositionTableIndex(), 2);

    // A table in front of the active one goes: the active table follows.
    EXPECT_EQ(g_.RemoveCompositionTable(0), 1);
    EXPECT_EQ(g_.GetActiveCompositionTableIndex(), 1);
    EXPECT_STREQ(g_.CompositionTables[g_.GetActiveCompositionTableIndex()].Name.GetString(), "C");
    ASSERT_TRUE(g_.SetTotalAmountOfElement(1, 0.03, false, 1, true));
    EXPECT_DOUBLE_EQ(tableValues(g_, 1)[1], 0.03);
    EXPECT_DOUBLE_EQ(tableValues(g_, 0)[1], 0.01); // "B" untouched

    // The active table goes: the one before it becomes active.
    EXPECT_EQ(g_.RemoveCompositionTable(1), 1);
    EXPECT_EQ(g_.GetActiveCompositionTableIndex(), 0);
    EXPECT_EQ(g_.RemoveCompositionTable(1), 0);
    EXPECT_EQ(g_.RemoveCompositionTable(-1), 0);
    EXPECT_EQ(g_.RemoveCompositionTable(0), 1);
    EXPECT_EQ(g_.GetActiveCompositionTableIndex(), -1);
    EXPECT_EQ(g_.GetNumberOfCompositionTables(), 0);
}

TEST_F(CompositionTables, OutOfRangeActiveIndexWritesIntoNoTable)
{
    g_.CreateNewCompositionTable("A");
    g_.ActiveCompositionTable = 5;
    EXPECT_TRUE(g_.SetTotalAmountOfElement(1, 0.03, false, 1, true));
    EXPECT_TRUE(g_.SetTotalUFractionOfElement(1, 0.03, true));
    EXPECT_DOUBLE_EQ(tableValues(g_, 0)[1], 0.01);
}

// ---- properties ------------------------------------------------------------------

TEST_F(CompositionTables, PropertiesAreRangeChecked)
{
    g_.CreateNewCompositionTable("A");
    EXPECT_EQ(g_.GetCompositionTableIndex("a"), 0);
    EXPECT_EQ(g_.GetCompositionTableIndex("B"), -1);
    EXPECT_EQ(g_.GetCompositionTableIndex(nullptr), -1);

    EXPECT_TRUE(g_.SetCompositionTableProperty(0, 1, 0, 0.0, "austenite"));
    EXPECT_TRUE(g_.SetCompositionTableProperty(0, 3, 1, 0.02, nullptr));
    EXPECT_TRUE(g_.SetCompositionTableProperty(0, 4, 1, 0.0, nullptr));
    EXPECT_TRUE(g_.SetCompositionTableProperty(0, 2, CVXGibbs::MolePercent, 0.0, nullptr));

    const char* text = nullptr;
    int in = 1;
    double value = 0.0;
    EXPECT_EQ(g_.GetCompositionTableProperty(0, 1, nullptr, nullptr, &text), 1);
    EXPECT_STREQ(text, "austenite");
    EXPECT_EQ(g_.GetCompositionTableProperty(0, 3, &in, &value, nullptr), 1);
    EXPECT_DOUBLE_EQ(value, 2.0); // converted to mole percent
    EXPECT_EQ(g_.GetCompositionTableProperty(0, 2, &in, nullptr, nullptr), 1);
    EXPECT_EQ(in, CVXGibbs::MolePercent);
    EXPECT_EQ(g_.GetCompositionTableProperty(0, 4, &in, nullptr, nullptr), 1);
    EXPECT_EQ(in, 1);

    // Refused, nothing changed: bad table, column or kind.
    const struct
    {
        int table, kind, column;
    } refused[] = {{1, 1, 0}, {-1, 3, 0}, {0, 3, 3}, {0, 3, -1}, {0, 4, 3}, {0, 4, -2}, {0, 5, 0}, {0, 0, 0}};
    for (const auto& r : refused)
        EXPECT_FALSE(g_.SetCompositionTableProperty(r.table, r.kind, r.column, 9.0, "x"))
            << r.table << " " << r.kind << " " << r.column;
    for (int column : {3, -1}) {
        in = column;
        EXPECT_EQ(g_.GetCompositionTableProperty(0, 3, &in, &value, nullptr), 0) << column;
    }
    EXPECT_EQ(g_.GetCompositionTableProperty(1, 2, &in, nullptr, nullptr), 0);
    EXPECT_EQ(g_.GetCompositionTableProperty(0, 5, &in, &value, &text), 0);
    EXPECT_STREQ(g_.CompositionTables[0].Name.GetString(), "austenite");
    EXPECT_EQ(g_.CompositionTables[0].ReferenceElement, 1);
}

// ---- composition files -----------------------------------------------------------

class CompositionFiles : public CompositionTables
{
protected:
    QString Path() const { return dir_.filePath(QStringLiteral("steel.cmp")); }
    QByteArray PathUtf8() const { return Path().toUtf8(); }
    QByteArray Written()
    {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Little-endian raw values as bytes.
template <class T>
QByteArray raw(T value)
{
    QByteArray bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

TEST_F(CompositionFiles, SavedBytesFollowTheViewersLayout)
{
    ASSERT_TRUE(g_.SaveComposition(PathUtf8().constData()));
    QByteArray expected = QByteArray("\x02" "FE") + "0" + raw<std::int32_t>(3) + "\x02" "FE" + "\x01" "C" + "\x02" "VA";
    for (int i = 0; i < 3; ++i) expected += raw(g_.Elements[i].MoleFraction);
    for (int i = 0; i < 3; ++i) expected += raw(g_.Elements[i].WeightPercent);
    EXPECT_EQ(Written().toHex(), expected.toHex());
    EXPECT_EQ(raw(0.99).toHex(), "ae47e17a14aeef3f"); // IEEE 754 little-endian

    g_.CompositionUnit = CVXGibbs::WeightFraction;
    ASSERT_TRUE(g_.SaveComposition(PathUtf8().constData()));
    EXPECT_EQ(Written().at(3), '1');
}

TEST_F(CompositionFiles, ViewListsTheContentsExactly)
{
    g_.CompositionUnit = CVXGibbs::WeightPercent;
    ASSERT_TRUE(g_.SaveComposition(PathUtf8().constData()));
    printed_.Clear();
    ASSERT_TRUE(g_.ViewCompositionFile(PathUtf8().constData()));
    // w(C) = 100 x 0.01 x 12.011 / (0.01 x 12.011 + 0.99 x 55.845) = 0.216779
    EXPECT_EQ(printed_.In(vx::io::Message), "contents of composition file:\n\n"
                                            "reference element: FE\n"
                                            "composition in: weight pct\n\n"
                                            "number of elements: 3\n"
                                            "   FE,\tX=0.990000000000,\twp=   99.783221\n"
                                            "    C,\tX=0.010000000000,\twp=    0.216779\n"
                                            "   VA,\tX=0.000000000000,\twp=    0.000000\n"
                                            "\n");
    EXPECT_FALSE(g_.ViewCompositionFile(nullptr));
    EXPECT_FALSE(g_.ViewCompositionFile(dir_.filePath("missing").toUtf8().constData()));
}

TEST_F(CompositionFiles, ReadRestoresCompositionReferenceAndUnit)
{
    g_.CompositionUnit = CVXGibbs::WeightPercent;
    ASSERT_TRUE(g_.SaveComposition(PathUtf8().constData()));
    const double wC = w(g_, "C");

    ASSERT_TRUE(g_.SetTotalAmountOfElement(1, 0.2, false, 1, false)); // unit now mole fraction
    ASSERT_TRUE(g_.SetReferenceElement(-1));
    ASSERT_TRUE(g_.ReadComposition(PathUtf8().constData()));
    EXPECT_EQ(g_.ReferenceElement, 0);
    EXPECT_EQ(g_.CompositionUnit, CVXGibbs::WeightPercent);
    EXPECT_NEAR(x(g_, "C"), 0.01, 1e-14);
    EXPECT_NEAR(x(g_, "FE"), 0.99, 1e-14);
    EXPECT_NEAR(w(g_, "C"), wC, 1e-13);

    // A file in mole fractions gives a mole-based unit back; u-percent is one.
    g_.CompositionUnit = CVXGibbs::UPercent;
    ASSERT_TRUE(g_.SaveComposition(PathUtf8().constData()));
    g_.CompositionUnit = CVXGibbs::WeightFraction;
    ASSERT_TRUE(g_.ReadComposition(PathUtf8().constData()));
    EXPECT_EQ(g_.CompositionUnit, CVXGibbs::MoleFraction);
}

TEST_F(CompositionFiles, MalformedFilesChangeNothing)
{
    ASSERT_TRUE(g_.SaveComposition(PathUtf8().constData()));
    const QByteArray good = Written();
    ASSERT_TRUE(g_.SetTotalAmountOfElement(1, 0.2, false, 1, false));

    std::vector<std::pair<std::string, QByteArray>> files;
    for (int n = 0; n < good.size(); ++n) files.emplace_back("prefix " + std::to_string(n), good.left(n));
    QByteArray huge = good;
    huge.replace(4, 4, raw<std::int32_t>(0x7fffffff));
    files.emplace_back("huge count", huge);
    QByteArray negative = good;
    negative.replace(4, 4, raw<std::int32_t>(-1));
    files.emplace_back("negative count", negative);
    QByteArray flag = good;
    flag[3] = '7';
    files.emplace_back("flag 7", flag);
    QByteArray unknown = good;
    unknown.replace(unknown.indexOf("\x01" "C"), 2, "\x01" "Q");
    files.emplace_back("unknown element", unknown);
    QByteArray reference = good;
    reference.replace(0, 3, "\x02" "QQ");
    files.emplace_back("unknown reference element", reference);

    for (const auto& [what, bytes] : files) {
        vx::test::writeFile(Path(), bytes);
        EXPECT_FALSE(g_.ReadComposition(PathUtf8().constData())) << what;
        EXPECT_DOUBLE_EQ(x(g_, "C"), 0.2) << what;
        EXPECT_EQ(g_.ReferenceElement, 0) << what;
        if (what.rfind("unknown", 0) != 0) EXPECT_FALSE(g_.ViewCompositionFile(PathUtf8().constData())) << what;
    }
    EXPECT_FALSE(g_.ReadComposition(nullptr));
    EXPECT_FALSE(g_.ReadComposition(dir_.filePath("missing").toUtf8().constData()));
}

} // namespace
