// The derivative-check listings read back: each analytical block must agree
// with its one-sided finite differences to the accuracy of the step, the
// headings are exact, and the phase and its system are as they were.
#include "linked_phase_fixture.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vx::test::LinkedPhases;
using vx::test::PhaseFixturePath;

using Rows = std::vector<std::vector<double>>;

// `count` lines after the first `marker` at or after `from`, each reduced to
// the tokens that read as numbers.
Rows RowsAfter(const std::string& text, const std::string& marker, int count, size_t from = 0)
{
    Rows rows;
    size_t p = text.find(marker, from);
    EXPECT_NE(p, std::string::npos) << marker;
    if (p == std::string::npos) return rows;
    p += marker.size();
    for (int r = 0; r < count && p <= text.size(); ++r) {
        const size_t eol = std::min(text.find('\n', p), text.size());
        std::vector<double> values;
        size_t start = p;
        while (start < eol) {
            size_t end = text.find('\t', start);
            if (end == std::string::npos || end > eol) end = eol;
            const std::string token = text.substr(start, end - start);
            char* stop = nullptr;
            const double v = std::strtod(token.c_str(), &stop);
            if (!token.empty() && stop && *stop == '\0') values.push_back(v);
            start = end + 1;
        }
        rows.push_back(values);
        p = eol + 1;
    }
    return rows;
}

// One-sided differences: the truncation error is relative to the entry, the
// rounding error relative to the largest entry of the block.
void ExpectAgree(const Rows& analytical, const Rows& numerical, size_t columns, const std::string& what)
{
    ASSERT_EQ(analytical.size(), numerical.size()) << what;
    double scale = 0.0;
    for (const Rows* block : {&analytical, &numerical})
        for (const auto& row : *block)
            for (double v : row) scale = std::max(scale, std::fabs(v));
    for (size_t r = 0; r < analytical.size(); ++r) {
        ASSERT_GE(analytical[r].size(), columns) << what << " row " << r;
        ASSERT_GE(numerical[r].size(), columns) << what << " row " << r;
        for (size_t c = 0; c < columns; ++c) {
            const double a = analytical[r][c];
            const double n = numerical[r][c];
            EXPECT_NEAR(a, n, 1e-4 * std::fabs(a) + 2e-6 * scale + 1e-9) << what << " row " << r << " column " << c;
        }
    }
}

struct ListingCase
{
    const char* phase;
    std::vector<const char*> elements;
    std::vector<std::vector<double>> y; // per sublattice, constituent order
    double T;
    bool singleSublattice;
};

std::ostream& operator<<(std::ostream& os, const ListingCase& c) { return os << c.phase; }

class CheckListings : public ::testing::TestWithParam<ListingCase>
{
protected:
    void SetUp() override
    {
        const ListingCase& c = GetParam();
        ASSERT_TRUE(sys_.Open(PhaseFixturePath("model_phases.tdb")));
        sys_.Select(c.elements, c.elements.front());
        sys_.gibbs.Temperature = c.T;
        phase_ = sys_.Create(c.phase);
        ASSERT_NE(phase_, nullptr);
        for (size_t s = 0; s < c.y.size(); ++s)
            for (size_t k = 0; k < c.y[s].size(); ++k) phase_->y(int(s), int(k)) = c.y[s][k];
        sys_.gibbs.PhaseList = phase_;
        sys_.gibbs.SystemChemicalPotentials.SetSize(sys_.gibbs.GetNumElements());
        sys_.gibbs.TemperatureOffset = 0.25;
        phase_->CalcMoleFractions(1);
        sys_.gibbs.CalcGibbsEnergies();
        phase_->UpdateChemicalPotentials();
        savedY_ = AllY();
        savedGm_ = phase_->gm;
    }
    void TearDown() override { sys_.gibbs.PhaseList = nullptr; }

    std::vector<double> AllY() const
    {
        std::vector<double> all;
        for (int s = 0; s < phase_->GetNumSublattices(); ++s)
            for (int k = 0; k < phase_->NumConstituentsOn[s]; ++k) all.push_back(phase_->y(s, k));
        return all;
    }

    void ExpectStateUnchanged(const char* check) const
    {
        EXPECT_EQ(sys_.gibbs.Temperature, GetParam().T) << check;
        EXPECT_EQ(sys_.gibbs.TemperatureOffset, 0.25) << check;
        EXPECT_EQ(AllY(), savedY_) << check;
        EXPECT_NEAR(phase_->gm, savedGm_, 1e-9 * std::fabs(savedGm_)) << check;
    }

    int N() const { return phase_->NumUnknowns; }
    int Listed() const
    {
        int count = 0;
        for (int i = 0; i < sys_.gibbs.GetNumElements(); ++i)
            if (i != sys_.gibbs.VacancyIndex && phase_->ElementStatus[i] != 0) ++count;
        return count;
    }

    LinkedPhases sys_;
    CVXPhase* phase_ = nullptr;
    std::vector<double> savedY_;
    double savedGm_ = 0.0;
};

TEST_P(CheckListings, GibbsEnergyDerivatives)
{
    CVXString out;
    out = "left over";
    phase_->CheckGibbsEnergyDerivatives(out, 0);
    const std::string text = out.GetString();
    ExpectStateUnchanged("gibbs");

    const size_t n = size_t(N());
    ExpectAgree(RowsAfter(text, "\ngm:\t", 1), RowsAfter(text, "dgm: numerical\n\t", 1), n + 1, "dgm");
    Rows analytical = RowsAfter(text, "\ngm: analytical\n", int(n) + 1);
    ExpectAgree(analytical, RowsAfter(text, "\ngm: numerical\n", int(n) + 1), n + 1, "d2gm");
    if (GetParam().singleSublattice) {
        ExpectAgree(RowsAfter(text, "dGM/dXi: analytical\n\t", 1), RowsAfter(text, "dGM/dXi: numerical\n\t", 1),
                    size_t(Listed()), "dGM/dXi");
        ExpectAgree(RowsAfter(text, "dHM/dXi: analytical\n\t", 1), RowsAfter(text, "dHM/dXi: numerical\n\t", 1),
                    size_t(Listed()), "dHM/dXi");
    }
    ExpectAgree(RowsAfter(text, "\nd3gT: analytical\n", int(n)), RowsAfter(text, "\nd3gT: numerical\n", int(n)), n,
                "d3gT");

    // Head and section titles.
    std::string head = "Phasename: " + std::string(GetParam().phase) +
                       "\n\n############### 1st derivatives dGM/dyj #########################\n\n";
    for (int k = 0; k < N(); ++k)
        head += "\ty_" + std::string(sys_.gibbs.Elements[phase_->Constituents(phase_->UnknownPosition(0, k),
                                                                             phase_->UnknownPosition(1, k))]
                                         .Name);
    head += "\tT\ngm:\t";
    EXPECT_EQ(text.substr(0, head.size()), head);
    for (const char* title : {"\n\n############### 1st derivatives dGM/dXi #########################\n\n\t",
                              "\n\n############### 1st derivatives dHM/dXi #########################\n\n\t",
                              "\n\n############### 2nd derivatives d2GM/dXidXj #########################\n\n\t",
                              "\n\n############### 2nd derivatives d2HM/dXidXj #########################\n\n\t",
                              "\n############### 2nd derivatives d2GM/dXidyj #########################\n\nd2GM/Xiyj: "
                              "analytical\n",
                              "\n############### 2nd derivatives of GM #########################\n\n",
                              "\ng_magn: numerical\n", "\ntc:\n", "bmagn:\n",
                              "\n########## 3rd derivatives of GE: dyi.dyj.dT ##################\n\n",
                              "\nd3g_magnT: numerical\n", "\nd3ftau: analytical\n", "\nd3ftau: numerical\n"})
        EXPECT_NE(text.find(title), std::string::npos) << title;
    EXPECT_EQ(text.find("left over"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

TEST_P(CheckListings, MoleFractionDrivingForceAndPotentialDerivatives)
{
    const int n = N();
    const int listed = Listed();
    CVXString out;

    phase_->CheckMoleFractionDerivatives(out, 0);
    std::string text = out.GetString();
    ExpectStateUnchanged("fractions");
    EXPECT_EQ(text.rfind("Phasename: " + std::string(GetParam().phase) +
                             "\n\n############### 1st derivatives of FE (yi) #########################\n\n",
                         0),
              0u);
    ExpectAgree(RowsAfter(text, "dFE: analytical\n", listed), RowsAfter(text, "\ndFE: numerical\n", listed), size_t(n),
                "dFE");
    EXPECT_NE(text.find("\n############# 2nd derivatives of d2FE/dyidyj #################\n\n"), std::string::npos);

    phase_->CheckDrivingForceDerivatives(out, 0);
    text = out.GetString();
    ExpectStateUnchanged("driving force");
    const Rows a = RowsAfter(text, "\nanalytical\t", 1);
    const Rows num = RowsAfter(text, "\nnumerical\t", 1);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(a[0].size(), num[0].size());
    ExpectAgree(a, num, a[0].size(), "dDFM/dy");
    const std::string end = "\n############### 2nd derivatives of DFM #########################\n\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);

    phase_->CheckChemicalPotentialDerivatives(out, -1);
    text = out.GetString();
    ExpectStateUnchanged("potentials");
    ExpectAgree(RowsAfter(text, "dmu: analytical\n", listed), RowsAfter(text, "\ndmu: numerical\n", listed),
                size_t(n + 1), "dmu/dy");
    for (const char* title : {"\n############### 1st derivatives of dMUi/dXk #########################\n\n",
                              "\n############## reduced 1st derivatives: dMUi/dXk  ##############\n\nreduced n=",
                              "\n############# 2nd derivatives of d2MU(Xi)/dXi2 #################\n\nanalytical\n",
                              "\n############# 2nd derivatives of d2MU/dyidyj #################\n\n",
                              "\n############# 2nd derivatives of d2MU/dXidyj #################\n\n"})
        EXPECT_NE(text.find(title), std::string::npos) << title;
}

// With a reference phase the driving force is taken against its potentials:
// its site fractions get columns of their own, analytical and numerical.
TEST(CheckListingsWithReference, DrivingForceByReferenceVariables)
{
    LinkedPhases sys;
    ASSERT_TRUE(sys.Open(PhaseFixturePath("model_phases.tdb")));
    sys.Select({"AL", "NI"}, "NI");
    sys.gibbs.Temperature = 1200.0;
    CVXPhase* phase = sys.Create("RKBIN");
    CVXPhase* ref = sys.Create("RKBIN");
    ASSERT_TRUE(phase && ref);
    LinkedPhases::SetY(*phase, 0, {0.3, 0.7});
    LinkedPhases::SetY(*ref, 0, {0.45, 0.55});
    phase->Next = ref;
    sys.gibbs.PhaseList = phase;
    ref->flags = CVXPhase::FlagActive | CVXPhase::FlagMatrix;
    ref->f = 1.0;
    sys.gibbs.SystemChemicalPotentials.SetSize(sys.gibbs.GetNumElements());
    for (CVXPhase* p : {phase, ref}) p->CalcMoleFractions(1);
    sys.gibbs.CalcGibbsEnergies();
    sys.gibbs.CalcSystemChemicalPotentials();
    ASSERT_EQ(sys.gibbs.RefPhase.unchecked(), ref);
    const double refY = ref->y(0, 0);

    CVXString out;
    phase->CheckDrivingForceDerivatives(out, 0);
    const std::string text = out.GetString();
    EXPECT_NE(text.find("\ty_AL\ty_NI\ty_AL_Ref\ty_NI_Ref\tT\nanalytical\t"), std::string::npos);
    const Rows a = RowsAfter(text, "\nanalytical\t", 1);
    ASSERT_EQ(a[0].size(), 5u);
    ExpectAgree(a, RowsAfter(text, "\nnumerical\t", 1), 5, "dDFM/dy with reference");
    // Four X columns, the reference phase's included, and numbers for both.
    EXPECT_EQ(RowsAfter(text, "\tX_AL\tX_NI\tX_AL_Ref\tX_NI_Ref\nanalytical\t", 1)[0].size(), 4u);
    EXPECT_EQ(ref->y(0, 0), refY);
    EXPECT_EQ(sys.gibbs.Temperature, 1200.0);

    phase->Next = nullptr;
    sys.gibbs.PhaseList = nullptr;
}

INSTANTIATE_TEST_SUITE_P(ModelPhases, CheckListings,
                         ::testing::Values(ListingCase{"IDEAL", {"FE", "NI"}, {{0.3, 0.7}}, 1000.0, true},
                                           ListingCase{"RKBIN", {"AL", "NI"}, {{0.35, 0.65}}, 1200.0, true},
                                           ListingCase{"LIQ3", {"AL", "CR", "NI"}, {{0.2, 0.3, 0.5}}, 1800.0, true},
                                           ListingCase{"BCCMAG", {"FE", "CR"}, {{0.3, 0.7}, {1.0}}, 800.0, false},
                                           ListingCase{"FEC", {"FE", "C"}, {{1.0}, {0.02, 0.98}}, 900.0, false}),
                         [](const auto& info) { return std::string(info.param.phase); });

} // namespace
