// Composition of a Gibbs system: the units, the adjust modes, u-fractions,
// the default composition, composition controls and the stream block.

#include "element_system.h"
#include "gibbs_fixture.h"

#include "ChunkedDataStream.h"
#include "text_helpers.h"

#include <QBuffer>
#include <QDataStream>

#include <initializer_list>
#include <utility>

namespace {

using vx::test::GibbsTest;

using vx::test::kMassC;
using vx::test::kMassCr;
using vx::test::kMassFe;
using vx::test::setElements;
using vx::test::w;
using vx::test::x;

// The mole fractions of the non-vacancy elements sum to 1, their weight percents to 100.
void expectBalanced(const CVXGibbs& g)
{
    double sx = 0.0;
    double sw = 0.0;
    for (int i = 0; i < g.Elements.GetSize(); ++i) {
        if (i == g.VacancyIndex) continue;
        sx += g.Elements[i].MoleFraction;
        sw += g.Elements[i].WeightPercent;
    }
    EXPECT_NEAR(sx, 1.0, 1e-12);
    EXPECT_NEAR(sw, 100.0, 1e-10);
}

class Composition : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        setElements(g_, {{"FE", kMassFe}, {"C", kMassC}, {"VA", 0.0}}, "FE");
        g_.Elements[0].MoleFraction = 1.0;
        g_.UpdateComposition(2);
    }
    CVXGibbs g_;
};

TEST_F(Composition, MoleFractionWithReferenceBalance)
{
    ASSERT_TRUE(g_.SetTotalAmountOfElement(1, 0.01, false, 1, true));
    EXPECT_DOUBLE_EQ(x(g_, "FE"), 0.99);
    EXPECT_EQ(x(g_, "VA"), 0.0);
    const double wC = 100 * 0.01 * kMassC / (0.01 * kMassC + 0.99 * kMassFe);
    EXPECT_NEAR(w(g_, "C"), wC, 1e-12);
    EXPECT_NEAR(w(g_, "FE"), 100 - wC, 1e-12);
    EXPECT_NEAR(g_.MolarMass, (0.01 * kMassC + 0.99 * kMassFe) / 1000, 1e-15);
    EXPECT_EQ(g_.CompositionUnit, CVXGibbs::MoleFraction);
    expectBalanced(g_);
}

TEST_F(Composition, WeightPercentInput)
{
    ASSERT_TRUE(g_.SetTotalAmountOfElement(1, 0.2, true, 4, true));
    EXPECT_DOUBLE_EQ(w(g_, "C"), 0.2);
    EXPECT_DOUBLE_EQ(w(g_, "FE"), 99.8);
    const double nC = 0.2 / kMassC;
    const double nFe = 99.8 / kMassFe;
    EXPECT_NEAR(x(g_, "C"), nC / (nC + nFe), 1e-14);
    EXPECT_EQ(g_.CompositionUnit, CVXGibbs::WeightPercent);
    expectBalanced(g_);
}

TEST_F(Composition, AdjustModes)
{
    // Fe-Cr-C with x(Cr) 0.1 and x(C) 0.02 before each setting.
    setElements(g_, {{"FE", kMassFe}, {"CR", kMassCr}, {"C", kMassC}, {"VA", 0.0}}, "FE");
    auto reset = [&] {
        g_.Elements[1].MoleFraction = 0.1;
        g_.Elements[2].MoleFraction = 0.02;
        g_.UpdateComposition(2);
    };

    reset();
    const double staleW = w(g_, "C");
    g_.SetTotalAmountOfElement(2, 0.05, false, 0, true); // stored, nothing recalculated
    EXPECT_EQ(x(g_, "C"), 0.05);
    EXPECT_EQ(w(g_, "C"), staleW);
    EXPECT_DOUBLE_EQ(x(g_, "FE"), 0.88);

    reset();
    g_.SetTotalAmountOfElement(2, 0.18, false, 2, true); // all divided by their sum 1.16
    EXPECT_NEAR(x(g_, "C"), 0.18 / 1.16, 1e-15);
    EXPECT_NEAR(x(g_, "CR"), 0.1 / 1.16, 1e-15);
    expectBalanced(g_);

    reset();
    g_.SetTotalAmountOfElement(2, 0.12, false, 3, true); // others scaled by 0.88 / 0.98
    EXPECT_NEAR(x(g_, "CR"), 0.1 * 0.88 / 0.98, 1e-15);
    EXPECT_NEAR(x(g_, "FE"), 0.88 * 0.88 / 0.98, 1e-15);
    expectBalanced(g_);

    reset();
    g_.CompositionUnit = CVXGibbs::WeightPercent;
    g_.SetTotalAmountOfElement(2, 0.5, false, 4, true); // nothing stored, unit still mole fraction
    EXPECT_DOUBLE_EQ(x(g_, "C"), 0.02);
    EXPECT_EQ(g_.CompositionUnit, CVXGibbs::MoleFraction);

    reset();
    g_.SetTotalAmountOfElement(1, 0.2, false, 5, true); // substitutional: the reference takes the balance
    EXPECT_DOUBLE_EQ(x(g_, "C"), 0.02);
    EXPECT_NEAR(x(g_, "FE"), 0.78, 1e-15);

    reset();
    g_.SetTotalAmountOfElement(2, 0.12, false, 5, true); // interstitial: as mode 3
    EXPECT_NEAR(x(g_, "CR"), 0.1 * 0.88 / 0.98, 1e-15);
    expectBalanced(g_);
}

TEST_F(Composition, UFraction)
{
    setElements(g_, {{"FE", kMassFe}, {"CR", kMassCr}, {"C", kMassC}, {"VA", 0.0}}, "FE");
    g_.Elements[2].MoleFraction = 0.02;
    g_.UpdateComposition(2);
    ASSERT_TRUE(g_.SetTotalUFractionOfElement(1, 0.1, true));
    EXPECT_NEAR(x(g_, "CR"), 0.098, 1e-15);
    EXPECT_NEAR(x(g_, "FE"), 0.882, 1e-15);
    expectBalanced(g_);
}

TEST_F(Composition, IndexOutsideTheElementsIsRejected)
{
    g_.SetTotalAmountOfElement(1, 0.01, false, 1, true);
    for (int bad : {-1, 3, 100}) {
        SCOPED_TRACE(bad);
        double value = 42.0;
        EXPECT_FALSE(g_.SetTotalAmountOfElement(bad, 0.5, false, 1, true));
        EXPECT_FALSE(g_.SetTotalUFractionOfElement(bad, 0.5, true));
        EXPECT_FALSE(g_.SetNonDormantAmountOfElement(bad, 0.5));
        EXPECT_FALSE(g_.GetTotalAmountOfElement(bad, value, false));
        EXPECT_FALSE(g_.GetNonDormantAmountOfElement(bad, value, false));
        EXPECT_EQ(value, 42.0);
        if (bad >= 0) EXPECT_FALSE(g_.SetReferenceElement(bad));
    }
    EXPECT_EQ(g_.ReferenceElement, 0);
    EXPECT_DOUBLE_EQ(x(g_, "C"), 0.01);
    EXPECT_FALSE(g_.SetTotalAmountOfElementByName("NB", 0.5, false, 1));
}

TEST_F(Composition, WithoutReferenceNothingTakesTheBalance)
{
    g_.ReferenceElement = -1;
    g_.SetTotalAmountOfElement(1, 0.01, false, 1, true);
    EXPECT_EQ(x(g_, "FE"), 1.0);
}

TEST_F(Composition, StreamBlockRoundTrip)
{
    g_.SetTotalAmountOfElement(1, 0.01, false, 1, true);
    g_.CompositionUnit = CVXGibbs::UFraction;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QDataStream data(&buffer);
    ChunkedDataStream stream{1, &data};
    ASSERT_TRUE(g_.WriteCompositionBlock(stream));

    CVXGibbs other;
    setElements(other, {{"C", kMassC}, {"VA", 0.0}, {"FE", kMassFe}}, nullptr);
    buffer.seek(0);
    ASSERT_TRUE(other.ReadCompositionBlock(stream));
    EXPECT_EQ(data.status(), QDataStream::Ok);
    EXPECT_EQ(other.ReferenceElement, other.GetElementIndex("FE"));
    EXPECT_DOUBLE_EQ(x(other, "C"), 0.01);
    EXPECT_DOUBLE_EQ(x(other, "FE"), 0.99);
    EXPECT_NEAR(w(other, "C"), w(g_, "C"), 1e-12);
    // Setting the first element again writes the unit anew.
    EXPECT_EQ(other.CompositionUnit, CVXGibbs::MoleFraction);

    // Without a reference element the block says "unknown", and reads back so.
    g_.ReferenceElement = -1;
    buffer.buffer().clear();
    buffer.seek(0);
    g_.WriteCompositionBlock(stream);
    buffer.seek(0);
    CVXString symbol;
    symbol.Read(stream);
    EXPECT_STREQ(symbol.GetString(), "unknown");
    buffer.seek(0);
    other.ReadCompositionBlock(stream);
    EXPECT_EQ(other.ReferenceElement, -1);
}

TEST_F(Composition, DefaultComposition)
{
    // Only once thermodynamic data count as read.
    g_.App = &App();
    App().flags |= CVXDataMgr::ThermodynamicRead;

    setElements(g_, {{"FE", kMassFe}, {"VA", 0.0}}, "FE");
    ASSERT_TRUE(g_.SetDefaultComposition());
    EXPECT_EQ(x(g_, "FE"), 1.0);
    EXPECT_NEAR(g_.MolarMass, kMassFe / 1000, 1e-15);

    setElements(g_, {{"FE", kMassFe}, {"CR", kMassCr}, {"C", kMassC}, {"VA", 0.0}}, "FE");
    ASSERT_TRUE(g_.SetDefaultComposition());
    EXPECT_EQ(x(g_, "CR"), 1e-8);
    EXPECT_EQ(x(g_, "C"), 1e-8);
    EXPECT_NEAR(x(g_, "FE"), 1 - 2e-8, 1e-16);
    expectBalanced(g_);
}

TEST_F(Composition, ControlsStopAtTheFirstNegativeValue)
{
    setElements(g_, {{"FE", kMassFe}, {"CR", kMassCr}, {"C", kMassC}, {"VA", 0.0}}, "FE");
    g_.CompositionControl.SetSize(g_.Elements.GetSize());
    EXPECT_EQ(g_.SetElementCompositionControl(3 + 1, "0.1"), 0);
    ASSERT_EQ(g_.SetElementCompositionControl(1, "0.05"), 1);
    ASSERT_EQ(g_.SetElementCompositionControl(2, "0.01"), 1);
    const char* text = nullptr;
    EXPECT_EQ(g_.GetElementCompositionControl(1, text), 1);
    EXPECT_STREQ(text, "0.05");

    // Each value is set with adjust mode 5: carbon, set second, rescales
    // the other elements.
    EXPECT_EQ(g_.ApplyCompositionControls(), 1);
    EXPECT_NEAR(x(g_, "CR"), 0.05 * 0.99, 1e-15);
    EXPECT_DOUBLE_EQ(x(g_, "C"), 0.01);

    ASSERT_EQ(g_.SetElementCompositionControl(1, "-0.1"), 1);
    ASSERT_EQ(g_.SetElementCompositionControl(2, "0.03"), 1);
    EXPECT_EQ(g_.ApplyCompositionControls(), 0);
    EXPECT_DOUBLE_EQ(x(g_, "C"), 0.01);
    EXPECT_NE(printed_.In(vx::io::CalcWarning).find("*** warning *** composition control has negative values ..."),
              std::string::npos);

    EXPECT_EQ(g_.SetElementCompositionControl(1, nullptr), 1);
    EXPECT_EQ(g_.GetElementCompositionControl(1, text), 1);
    EXPECT_EQ(text, nullptr);
}

} // namespace
