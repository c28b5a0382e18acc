// The element and composition exports on the ideal lens, whose elements lie
// on both sides of the interstitial limit: A 56 g/mol (substitutional),
// B 14 g/mol (interstitial, above 11 and at most 18 g/mol).
#include "export_fixture.h"

#include <QFile>

#include <string>
#include <vector>

namespace {

using vx::test::ExportTest;

class CompositionExports : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        ASSERT_TRUE(ReadThroughExports(vx::test::lensFixturePath(), "A")) << printed_.All();
        a_ = VXC_GetElementIndex("A");
        b_ = VXC_GetElementIndex("B");
        ASSERT_GE(a_, 0);
        ASSERT_GE(b_, 0);
    }

    static std::vector<double> MoleFractions()
    {
        std::vector<double> x(static_cast<size_t>(VXC_GetNumElements()));
        EXPECT_EQ(VXC_GetGlobalCompositionIntoArray(x.data()), 1);
        return x;
    }
    double X(int element) const { return MoleFractions()[static_cast<size_t>(element)]; }

    int a_ = -1;
    int b_ = -1;
};

// w_B = x_B M_B / (x_A M_A + x_B M_B): x_B = 0.5 gives 7/35 = 20 wt.%, and
// 50 wt.% gives x_B = (50/14) / (50/14 + 50/56) = 0.8.
TEST_F(CompositionExports, MoleAndWeightPercentConvertByTheMolarMasses)
{
    ASSERT_EQ(LensEquilibrium(1300.0, 0.5), 0) << printed_.All();
    double value = 0.0;
    ASSERT_TRUE(VXC_GetTotalAmountOfElement(b_, &value, 0));
    EXPECT_NEAR(value, 0.5, 1e-12);
    ASSERT_TRUE(VXC_GetTotalAmountOfElement(b_, &value, 1));
    EXPECT_NEAR(value, 20.0, 1e-9);

    ASSERT_TRUE(VXC_SetTotalAmountOfElement(b_, 50.0, 1, 0));
    EXPECT_NEAR(X(b_), 0.8, 1e-12);
    EXPECT_NEAR(X(a_), 0.2, 1e-12);

    value = -7.0;
    EXPECT_FALSE(VXC_GetTotalAmountOfElement(-1, &value, 0));
    EXPECT_EQ(value, -7.0);
    EXPECT_FALSE(VXC_SetTotalAmountOfElement(-1, 0.1, 0, 1));
}

// With A the only substitutional element, u_B = x_B / x_A, so x_B = u/(1+u).
TEST_F(CompositionExports, UFractionsCountOnlySubstitutionalElements)
{
    EXPECT_TRUE(VXC_IsSubstitutionalElement(a_));
    EXPECT_FALSE(VXC_IsSubstitutionalElement(b_));
    ASSERT_TRUE(VXC_SetTotalUFractionOfElement(b_, 0.25, 0));
    EXPECT_NEAR(X(b_), 0.2, 1e-12);
    EXPECT_NEAR(X(a_), 0.8, 1e-12);
    EXPECT_NEAR(VXC_GetSubstitutionalElementFraction(), 0.8, 1e-12);

    ASSERT_EQ(LensEquilibrium(1300.0, 0.2), 0) << printed_.All();
    double u = 0.0;
    ASSERT_TRUE(VXC_GetTotalUFractionOfElement(b_, &u));
    EXPECT_NEAR(u, 0.25, 1e-9);
}

TEST_F(CompositionExports, ElementsAndTheVacancyByIndexAndName)
{
    const int n = VXC_GetNumElements();
    EXPECT_EQ(VXC_GetElement(-1), nullptr);
    EXPECT_EQ(VXC_GetElement(n), nullptr);
    EXPECT_STREQ(VXC_GetElement(b_), "B");
    EXPECT_EQ(VXC_GetElementIndex("b"), b_);
    EXPECT_EQ(VXC_GetElementIndex("SV"), VXC_GetVacancyIndex());
    EXPECT_EQ(VXC_GetElementIndex("ZZ"), -1);
    EXPECT_EQ(VXC_GetReferenceElementIndex(), a_);
    EXPECT_EQ(VXC_SetReferenceElement(n), 0);
    EXPECT_EQ(VXC_GetReferenceElementIndex(), a_);
}

TEST_F(CompositionExports, HelpTextsOfKnownAndUnknownNames)
{
    const char* description = nullptr;
    const char* unit = nullptr;
    EXPECT_FALSE(VXC_GetCalcVariableHelpText("NO_SUCH_NAME", &description, &unit));
    EXPECT_STREQ(description, "no help text available");
    EXPECT_STREQ(unit, "*none*");
    ASSERT_TRUE(VXC_GetCalcVariableHelpText("tb", &description, &unit));
    EXPECT_STREQ(description, "base temperature");
    EXPECT_STREQ(unit, "K");
    ASSERT_TRUE(VXC_GetCalcVariableHelpText("GM", &description, &unit));
    EXPECT_STREQ(unit, "*none*");
}

TEST_F(CompositionExports, NewTablesBecomeActiveAndRemovalFallsBack)
{
    const int before = VXC_GetNumberOfCompositionTables();
    ASSERT_TRUE(VXC_CreateNewCompositionTable("first"));
    ASSERT_TRUE(VXC_CreateNewCompositionTable("second"));
    EXPECT_EQ(VXC_GetNumberOfCompositionTables(), before + 2);
    EXPECT_EQ(VXC_GetActiveCompositionTableIndex(), before + 1);
    EXPECT_EQ(VXC_GetCompositionTableIndex("SECOND"), before + 1);
    EXPECT_EQ(VXC_RemoveCompositionTable(before + 1), 1);
    EXPECT_EQ(VXC_GetActiveCompositionTableIndex(), before);
    EXPECT_EQ(VXC_RemoveCompositionTable(before + 1), 0);

    EXPECT_TRUE(VXC_SetActiveCompositionTable(-1, 0));
    EXPECT_EQ(VXC_GetActiveCompositionTableIndex(), -1);
    EXPECT_FALSE(VXC_SetActiveCompositionTable(VXC_GetNumberOfCompositionTables(), 0));
    EXPECT_FALSE(VXC_SetActiveCompositionTable(-2, 0));
    EXPECT_EQ(VXC_GetActiveCompositionTableIndex(), -1);

    const char* name = nullptr;
    ASSERT_TRUE(VXC_GetCompositionTableProperty(before, 1, nullptr, nullptr, &name));
    EXPECT_STREQ(name, "first");
    EXPECT_FALSE(VXC_GetCompositionTableProperty(before + 1, 1, nullptr, nullptr, &name));
    EXPECT_FALSE(VXC_GetCompositionTableProperty(before, 9, nullptr, nullptr, &name));
}

TEST_F(CompositionExports, CompositionFilesRoundTripAndMalformedOnesChangeNothing)
{
    ASSERT_TRUE(VXC_SetTotalAmountOfElement(b_, 0.3, 0, 1));
    const QByteArray file = dir_.filePath("lens.cmp").toUtf8();
    ASSERT_TRUE(VXC_SaveComposition(file.constData()));
    ASSERT_TRUE(VXC_SetTotalAmountOfElement(b_, 0.6, 0, 1));
    ASSERT_TRUE(VXC_ReadComposition(file.constData()));
    EXPECT_NEAR(X(b_), 0.3, 1e-15);
    EXPECT_NEAR(X(a_), 0.7, 1e-15);

    const QByteArray bad = dir_.filePath("bad.cmp").toUtf8();
    vx::test::writeFile(QString::fromUtf8(bad), "not a composition");
    ASSERT_TRUE(VXC_SetTotalAmountOfElement(b_, 0.6, 0, 1));
    EXPECT_FALSE(VXC_ReadComposition(bad.constData()));
    EXPECT_FALSE(VXC_ReadComposition(dir_.filePath("missing.cmp").toUtf8().constData()));
    EXPECT_NEAR(X(b_), 0.6, 1e-15);
    EXPECT_FALSE(VXC_SaveComposition(dir_.filePath("no/such/folder/x.cmp").toUtf8().constData()));
    EXPECT_FALSE(VXC_SaveComposition(nullptr));
}

TEST_F(CompositionExports, CompositionControlsAreSetAndRemoved)
{
    const char* text = "stale";
    EXPECT_TRUE(VXC_GetElementCompositionControl(b_, &text));
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(VXC_SetElementCompositionControl(b_, "0.1+0.0*TB"));
    ASSERT_TRUE(VXC_GetElementCompositionControl(b_, &text));
    EXPECT_STREQ(text, "0.1+0.0*TB");
    EXPECT_TRUE(VXC_SetElementCompositionControl(b_, nullptr));
    EXPECT_TRUE(VXC_GetElementCompositionControl(b_, &text));
    EXPECT_EQ(text, nullptr);
    EXPECT_FALSE(VXC_GetElementCompositionControl(VXC_GetNumElements(), &text));
    EXPECT_FALSE(VXC_SetElementCompositionControl(-1, "1"));
    EXPECT_TRUE(VXC_SaveDefaultComposition());
}

} // namespace
