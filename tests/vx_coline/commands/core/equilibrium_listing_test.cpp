// "list-equilibrium" in the library: the text form of the listing, read back
// from what it printed. On a two-phase lead-tin point the printed amounts add
// up to the mole of the system, each phase's mole fractions to one, and the
// elements and masses of the phases to those of the alloy (lever rule and
// mass balance within the printed precision).
#include "command_line_fixture.h"

#include "api/vx_core.h"
#include "commands/core/equilibrium_listing.h"

#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace {

using vx::test::CommandLineTest;

// Standard atomic weights the shipped database gives (g/mol).
constexpr double kPb = 207.2;
constexpr double kSn = 118.71;
constexpr double kTin = 0.2;

struct ListedPhase
{
    double moles = 0.0;
    double grams = 0.0;
    std::map<QString, double> first;  // mole fraction (or percent)
    std::map<QString, double> second; // weight percent
};

// The stable phases of the printed listing, by name.
std::map<QString, ListedPhase> StablePhases(const QString& text)
{
    std::map<QString, ListedPhase> phases;
    ListedPhase* current = nullptr;
    bool stable = false;
    for (const QString& line : text.split('\n')) {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        if (line.startsWith(QLatin1String("stable phases"))) {
            stable = true;
            continue;
        }
        if (line.startsWith(QLatin1String("not stable"))) stable = false;
        if (!stable || words.isEmpty() || words[0] == QLatin1String("element") || words[0] == QLatin1String("site"))
            continue;
        if (!line.startsWith(' ') && words.size() == 3) {
            current = &phases[words[0]];
            current->moles = words[1].toDouble();
            current->grams = words[2].toDouble();
        } else if (current && words.size() >= 3) {
            current->first[words[0]] = words[1].toDouble();
            current->second[words[0]] = words[2].toDouble();
        }
    }
    return phases;
}

class EquilibriumListing : public CommandLineTest
{
protected:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        ReadPbSn();
        ASSERT_TRUE(Gibbs().SetTotalAmountOfElementByName("SN", kTin, false, 1));
        // Between solidus and liquidus: LIQUID and FCC_A1.
        ASSERT_EQ(Run("set-temperature-celsius 275"), "");
        ASSERT_EQ(Run("calculate-equilibrium"), "");
    }
};

TEST_F(EquilibriumListing, TwoPhasePointBalancesAtoms)
{
    for (const char* option : {"weight-percent", "percent", "u-fraction"}) {
        SCOPED_TRACE(option);
        Output().clear();
        ASSERT_EQ(Run(QStringLiteral("list-equilibrium %1").arg(QLatin1String(option))), "");
        const QString text = Written();
        const std::map<QString, ListedPhase> phases = StablePhases(text);
        ASSERT_EQ(phases.size(), 2u) << text.toStdString();
        ASSERT_TRUE(phases.count("LIQUID") && phases.count("FCC_A1")) << text.toStdString();
        const double scale = QLatin1String(option) == QLatin1String("percent") ? 100.0 : 1.0;

        double moles = 0.0, grams = 0.0, tin = 0.0;
        for (const auto& [name, phase] : phases) {
            moles += phase.moles;
            grams += phase.grams;
            const double x = phase.first.at("SN") / scale;
            EXPECT_NEAR(phase.first.at("PB") / scale + x, 1.0, 1e-7) << name.toStdString();
            tin += phase.moles * x;
            // Each phase's own mass and weight percent follow from its
            // moles and mole fractions.
            const double molar = (1.0 - x) * kPb + x * kSn;
            EXPECT_NEAR(phase.grams, phase.moles * molar, 1e-5 * phase.grams) << name.toStdString();
            EXPECT_NEAR(phase.second.at("SN"), 100.0 * x * kSn / molar, 1e-6) << name.toStdString();
        }
        EXPECT_NEAR(moles, 1.0, 1e-7);
        EXPECT_NEAR(tin, kTin, 1e-5 * kTin);
        EXPECT_NEAR(grams, (1.0 - kTin) * kPb + kTin * kSn, 1e-5 * grams);
        // The third phase is listed with its driving force, below zero.
        const qsizetype notStable = text.indexOf(QLatin1String("not stable"));
        ASSERT_GE(notStable, 0) << text.toStdString();
        const QStringList bct = text.mid(notStable).split('\n').filter(QLatin1String("BCT_A5"));
        ASSERT_EQ(bct.size(), 1) << text.toStdString();
        EXPECT_LT(bct[0].split(' ', Qt::SkipEmptyParts).value(1).toDouble(), 0.0) << bct[0].toStdString();
    }

    // Site fractions come with the u-fraction option: FCC_A1's interstitial
    // sublattice holds only vacancies.
    Output().clear();
    ASSERT_EQ(Run("list-equilibrium U"), "");
    EXPECT_TRUE(Written().contains(QLatin1String("site fractions, sublattice 2:  VA 1.00000000"))) << Written().toStdString();
    Output().clear();
    ASSERT_EQ(Run("list-equilibrium W"), "");
    EXPECT_FALSE(Written().contains(QLatin1String("site fractions"))) << Written().toStdString();
}

TEST_F(EquilibriumListing, CoreStatusShowsTheAmountsOfTheStablePhases)
{
    Output().clear();
    ASSERT_EQ(Run("list-core-status"), "");
    const QString text = Written();
    double sum = 0.0;
    for (const char* name : {"LIQUID", "FCC_A1"}) {
        const qsizetype at = text.indexOf(QLatin1String(name) + ' ');
        ASSERT_GE(at, 0) << text.toStdString();
        sum += text.mid(at).split(' ', Qt::SkipEmptyParts).value(1).toDouble();
    }
    EXPECT_NEAR(sum, 1.0, 1e-7) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("BCT_A5                    "))) << text.toStdString();
}

struct Recorded
{
    static std::vector<std::pair<int, int>>& calls()
    {
        static std::vector<std::pair<int, int>> list;
        return list;
    }
    static void Listing(vx::io::Sink&, int topic, int flags) { calls().emplace_back(topic, flags); }
};

TEST_F(EquilibriumListing, AnInstalledListingTakesThePlaceOfTheText)
{
    Recorded::calls().clear();
    coline2::command::setEquilibriumListing(&Recorded::Listing);
    for (const char* option : {"W", "P", "U", "S"}) EXPECT_EQ(Run(QStringLiteral("list-equilibrium %1").arg(option)), "");
    coline2::command::setEquilibriumListing(nullptr);
    EXPECT_EQ(Recorded::calls(), (std::vector<std::pair<int, int>>{{10, 1}, {10, 2}, {10, 4}, {11, 0}}));
    EXPECT_EQ(coline2::command::equilibriumListing(), &coline2::command::writeEquilibriumText);
    EXPECT_FALSE(Written().contains(QLatin1String("stable phases")));
}

} // namespace
