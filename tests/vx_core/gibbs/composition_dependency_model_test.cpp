// The composition-dependency table of a phase's kinetic data: rows per
// element without the vacancy, the flat table model and the write-back.

#include "gibbs_fixture.h"

#include "api/vx_core.h"
#include "gibbs/CompositionDependencyModel.h"
#include "kinetics/CVXKineticsMgr.h"

#include "text_helpers.h"

#include <memory>

namespace {

using vx::test::GibbsTest;

constexpr const char* kPhase = "PHASE BCC_A2 % 1 1 !\nCONSTITUENT BCC_A2 :C,FE: !\n"
                               "PARAMETER G(BCC_A2,FE;0) 298.15 -1000; 6000 N !\n";

// Element blocks of one system in two orders: the vacancy last or first.
constexpr const char* kVacancyLast = "ELEMENT FE BCC_A2 55.845 4489.0 27.28 !\n"
                                     "ELEMENT C  GRAPHITE 12.011 1054.0 5.7423 !\n"
                                     "ELEMENT VA VACUUM 0.0 0.0 0.0 !\n";
constexpr const char* kVacancyFirst = "ELEMENT VA VACUUM 0.0 0.0 0.0 !\n"
                                      "ELEMENT C  GRAPHITE 12.011 1054.0 5.7423 !\n"
                                      "ELEMENT FE BCC_A2 55.845 4489.0 27.28 !\n";

class DependencyModel : public GibbsTest
{
protected:
    bool Load(const char* elements)
    {
        if (!ReadText(QByteArray(elements) + kPhase, {}, "FE") || Phases().empty()) return false;
        phase_ = Phases().front();
        return true;
    }

    // The stored text of dependency k of the element named (coefficient or exponent).
    std::string Stored(bool coefficient, int k, const char* element) const
    {
        const int first = coefficient ? CVXKineticsMgr::CompositionCoefficient0 : CVXKineticsMgr::CompositionExponent0;
        const int list = first + k;
        return phase_->KinMgr.elementLists[list][static_cast<size_t>(Gibbs().GetElementIndex(element))].GetFuncDesc();
    }

    CVXPhase* phase_ = nullptr;
};

TEST_F(DependencyModel, RowsSkipTheVacancyAndWriteBackToTheirElements)
{
    const struct
    {
        const char* elements;
        int vacancy;
        const char* labels[2];
    } cases[] = {{kVacancyLast, 2, {"FE", "C"}}, {kVacancyFirst, 0, {"C", "FE"}}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Load(c.elements));
        ASSERT_EQ(Gibbs().VacancyIndex, c.vacancy);
        auto model = std::make_unique<vxc::CompositionDependencyModel>(phase_, 3);
        ASSERT_EQ(model->rowCount(), 2) << c.vacancy;
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(model->data(model->index(row, 0)).toString(), QString::fromLatin1(c.labels[row]));
            EXPECT_EQ(model->data(model->index(row, 1)).toString(), "0.0"); // the defaults
            EXPECT_EQ(model->data(model->index(row, 2), Qt::EditRole).toString(), "1.0");
        }
        EXPECT_TRUE(model->setData(model->index(0, 1), QStringLiteral("2.5e-3")));
        EXPECT_TRUE(model->setData(model->index(1, 2), QStringLiteral("0.5")));
        EXPECT_EQ(Stored(true, 3, c.labels[0]), "0.0"); // not before destruction
        model.reset();
        EXPECT_EQ(Stored(true, 3, c.labels[0]), "2.5e-3") << c.vacancy;
        EXPECT_EQ(Stored(false, 3, c.labels[1]), "0.5") << c.vacancy;
        EXPECT_EQ(Stored(true, 2, c.labels[0]), "0.0") << c.vacancy; // another dependency
        EXPECT_EQ(Stored(false, 3, "VA"), "1.0") << c.vacancy;
    }
}

TEST_F(DependencyModel, IsAFlatEditableTableWithThreeTitledColumns)
{
    ASSERT_TRUE(Load(kVacancyLast));
    vxc::CompositionDependencyModel model(phase_, 0);
    const QModelIndex cell = model.index(1, 1);
    EXPECT_EQ(model.rowCount(cell), 0);
    EXPECT_EQ(model.columnCount(cell), 0);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_FALSE(model.parent(cell).isValid());
    EXPECT_FALSE(model.index(0, 0, cell).isValid());
    EXPECT_FALSE(model.index(2, 0).isValid());
    EXPECT_FALSE(model.index(0, 3).isValid());
    EXPECT_TRUE(model.flags(cell) & Qt::ItemIsEditable);

    EXPECT_FALSE(model.setData(cell, QStringLiteral("7"), Qt::DisplayRole));
    EXPECT_EQ(model.data(cell).toString(), "0.0");
    EXPECT_FALSE(model.data(cell, Qt::ToolTipRole).isValid());

    const char* titles[] = {"element", "coefficient", "exponent"};
    for (int section = 0; section < 3; ++section)
        EXPECT_EQ(model.headerData(section, Qt::Horizontal).toString(), titles[section]);
    // The base class numbers the other sections from 1.
    EXPECT_EQ(model.headerData(3, Qt::Horizontal), QVariant(4));
    EXPECT_EQ(model.headerData(0, Qt::Vertical), QVariant(1));
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST_F(DependencyModel, RowsWhoseElementChangedAreNotWrittenBack)
{
    ASSERT_TRUE(Load(kVacancyLast));
    {
        vxc::CompositionDependencyModel model(phase_, 1);
        model.setData(model.index(0, 1), QStringLiteral("11"));
        model.setData(model.index(1, 1), QStringLiteral("22"));
        // Element 1 is no longer carbon while the model lives.
        CopyString(Gibbs().Elements[1].Name, CVXDBElement::kNameSize, "N");
    }
    EXPECT_EQ(phase_->KinMgr.elementLists[CVXKineticsMgr::CompositionCoefficient0 + 1][0].GetFuncDesc(),
              std::string("11"));
    EXPECT_EQ(phase_->KinMgr.elementLists[CVXKineticsMgr::CompositionCoefficient0 + 1][1].GetFuncDesc(),
              std::string("0.0"));

    // Fewer elements than rows: the rows past the end are skipped.
    {
        vxc::CompositionDependencyModel model(phase_, 1);
        model.setData(model.index(0, 1), QStringLiteral("33"));
        Gibbs().Elements.SetSize(0);
    }
    EXPECT_EQ(phase_->KinMgr.elementLists[CVXKineticsMgr::CompositionCoefficient0 + 1][0].GetFuncDesc(),
              std::string("11"));
}

TEST_F(DependencyModel, KineticPropertyCodesAreRangeChecked)
{
    ASSERT_TRUE(Load(kVacancyLast));
    EXPECT_EQ(VXC_SetKineticPropertyFromHandle(phase_, 1912, 1, 0.0, "x^2"), 1);
    char* text = nullptr;
    int element = 1;
    EXPECT_EQ(VXC_GetKineticPropertyFromHandle(phase_, 1912, &element, nullptr, &text), 1);
    EXPECT_STREQ(text, "x^2");
    const struct
    {
        int code, element;
    } refused[] = {{1900, 0}, {1913, 0}, {1901, 3}, {1901, -1}};
    for (const auto& r : refused) {
        element = r.element;
        EXPECT_EQ(VXC_SetKineticPropertyFromHandle(phase_, r.code, r.element, 0.0, "1"), 0) << r.code;
        EXPECT_EQ(VXC_GetKineticPropertyFromHandle(phase_, r.code, &element, nullptr, &text), 0) << r.code;
    }
    EXPECT_EQ(VXC_GetKineticPropertyFromHandle(phase_, 1901, nullptr, nullptr, &text), 0);
    EXPECT_EQ(VXC_SetKineticPropertyFromHandle(phase_, 1901, 0, 0.0, nullptr), 0);
}

} // namespace
