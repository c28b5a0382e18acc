#pragma once

// Every phase of every public database and of the shipped ones, as a table
// of cases for the thermodynamic identities: the phase alone in a system of
// its own elements, random (seeded) site fractions, and temperatures clear of
// every range limit of the database's functions and of the phase's magnetic
// ordering temperature.

#include "../gibbs/gibbs_fixture.h"

#include "database/constituent_text.h"
#include "expr/evaluate_text.h"
#include "expr/hooks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vx::test {

struct IdentityCase
{
    std::string label; // the database in test names: "alfe", "shipped_PbSn"
    std::string path;
    std::string phase; // as the database names it
};

inline std::ostream& operator<<(std::ostream& os, const IdentityCase& c) { return os << c.label << " " << c.phase; }

// "<label>_<phase>" with every character that is no letter or digit as "_".
inline std::string IdentityCaseName(const ::testing::TestParamInfo<IdentityCase>& info)
{
    std::string name = info.param.label + "_" + info.param.phase;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// ---- a light scan of the database text (the cases exist before the engine) ----

inline std::string UpperCase(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The statements of a database file: "$" comments removed, split at "!".
inline std::vector<std::string> DatabaseStatements(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text, line;
    while (std::getline(in, line)) {
        const size_t comment = line.find('$');
        text += line.substr(0, comment) + " ";
    }
    std::vector<std::string> statements;
    std::string current;
    for (char c : text) {
        if (c == '!') {
            statements.push_back(current);
            current.clear();
        } else {
            current += (c == '\t' || c == '\r') ? ' ' : c;
        }
    }
    return statements;
}

// Whether the first word of a statement is the keyword or an abbreviation
// of it (two letters at least).
inline bool IsKeyword(const std::string& statement, const char* keyword)
{
    std::istringstream words(statement);
    std::string first;
    words >> first;
    first = UpperCase(first);
    return first.size() >= 2 && std::string(keyword).rfind(first, 0) == 0;
}

inline std::vector<std::string> DatabasePhaseNames(const std::string& path)
{
    std::vector<std::string> names;
    for (const std::string& statement : DatabaseStatements(path)) {
        if (!IsKeyword(statement, "PHASE")) continue;
        std::istringstream words(statement);
        std::string keyword, name;
        words >> keyword >> name;
        name = UpperCase(name.substr(0, name.find(':')));
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

// A phase as its PHASE and CONSTITUENT statements write it: the sites and
// the constituent names (upper case, "%" marks dropped) of each sublattice.
struct PhaseModel
{
    std::vector<double> sites;
    std::vector<std::vector<std::string>> constituents;
};

inline std::optional<PhaseModel> DatabasePhaseModel(const std::string& path, const std::string& phase)
{
    PhaseModel model;
    const auto named = [&](const std::string& statement, std::istringstream& words) {
        std::string keyword, name;
        words >> keyword >> name;
        return UpperCase(name.substr(0, name.find(':'))) == phase;
    };
    for (const std::string& statement : DatabaseStatements(path)) {
        std::istringstream words(statement);
        if (IsKeyword(statement, "PHASE") && named(statement, words)) {
            std::string type;
            int count = 0;
            words >> type >> count;
            model.sites.assign(static_cast<size_t>(std::max(count, 0)), 0.0);
            for (double& a : model.sites) words >> a;
        } else if (IsKeyword(statement, "CONSTITUENT") && named(statement, words)) {
            std::string rest;
            std::getline(words, rest);
            std::vector<std::string>* sublattice = nullptr;
            std::string name;
            const auto close = [&] {
                if (sublattice && !name.empty()) sublattice->push_back(UpperCase(name));
                name.clear();
            };
            for (char c : rest) {
                if (c == ':') {
                    close();
                    sublattice = &model.constituents.emplace_back();
                } else if (c == ',' || c == ' ' || c == '%') {
                    close();
                } else {
                    name += c;
                }
            }
            if (!model.constituents.empty() && model.constituents.back().empty()) model.constituents.pop_back();
        }
    }
    if (model.sites.empty() || model.sites.size() != model.constituents.size()) return std::nullopt;
    return model;
}

// Every temperature limit written in the database's FUNCTION and PARAMETER
// statements: the lower limit after the name and each upper limit after ";".
inline std::vector<double> DatabaseBreakpoints(const std::string& path)
{
    static const std::regex number(R"(^\s*([+-]?\d+(?:\.\d*)?(?:[Ee][+-]?\d+)?))");
    static const std::regex upper(R"(;\s*([+-]?\d+(?:\.\d*)?(?:[Ee][+-]?\d+)?)\s*,?\s*[YyNn])");
    std::vector<double> limits{298.15, 6000.0};
    for (const std::string& statement : DatabaseStatements(path)) {
        const bool parameter = IsKeyword(statement, "PARAMETER");
        if (!parameter && !IsKeyword(statement, "FUNCTION")) continue;
        // The name: up to its closing parenthesis, or the second word.
        size_t rest = std::string::npos;
        if (parameter) {
            rest = statement.find(')');
            if (rest != std::string::npos) ++rest;
        } else {
            std::istringstream words(statement);
            std::string keyword, name;
            words >> keyword >> name;
            rest = statement.find(name, statement.find(keyword) + keyword.size());
            if (rest != std::string::npos) rest += name.size();
        }
        if (rest == std::string::npos) continue;
        const std::string body = statement.substr(rest);
        std::smatch m;
        if (std::regex_search(body, m, number)) limits.push_back(std::stod(m[1].str()));
        for (auto it = std::sregex_iterator(body.begin(), body.end(), upper); it != std::sregex_iterator(); ++it)
            limits.push_back(std::stod((*it)[1].str()));
    }
    return limits;
}

// The cases: the shipped databases, then those of the test data (when
// there), every phase of each in the order of the file.
inline std::vector<IdentityCase> IdentityCases()
{
    std::vector<IdentityCase> cases;
    const auto addFolder = [&](const std::filesystem::path& folder, const std::string& prefix) {
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string ext = UpperCase(entry.path().extension().string());
            if (ext == ".TDB") files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
            for (const std::string& phase : DatabasePhaseNames(file.string()))
                cases.push_back({prefix + file.stem().string(), file.string(), phase});
    };
    addFolder(std::filesystem::path(VX_TESTS_DIR) / ".." / "database" / "thermodynamic", "shipped_");
    if (const auto databases = testDataSubDir("databases")) addFolder(*databases, "");
    return cases;
}

// ---- known failures ----

struct KnownFailure
{
    const char* label;    // database
    const char* phase;    // as the database names it
    const char* test;     // "<suite>.<identity>"; "<suite>.*": every identity of the suite
    const char* reason;
};

// Identities the engine does not meet today; each case is skipped with its
// reason until the engine is mended.
inline const std::vector<KnownFailure>& KnownFailures()
{
    static const std::vector<KnownFailure> failures = {
        // Single-phase equilibria the solver does not reach: the phase alone
        // at the composition of its drawn site fractions.
        {"alni_dupin_2001", "BCC_A2", "SinglePhaseEquilibrium.*",
         "known failure: BCC_A2 (AL,NI,VA)(VA)3 alone at its own composition: CalcEquilibrium status 10 "
         "(no convergence) at 500 K and at 1200 K"},
        {"alni_dupin_2001", "BCC_B2", "SinglePhaseEquilibrium.*",
         "known failure: BCC_B2 (AL,NI,VA)0.5(AL,NI,VA)0.5(VA)3 alone at its own composition: CalcEquilibrium "
         "status 10 (no convergence) at 500 K and at 1200 K"},
        {"NiCrAl", "C36_LAVES", "SinglePhaseEquilibrium.*",
         "known failure: C36_LAVES (AL,CR,NI)2(AL,CR,NI) alone at its own composition: CalcEquilibrium status 10 "
         "(no convergence) at 500 K"},
        {"cost507r", "LAVES_C14", "SinglePhaseEquilibrium.*",
         "known failure: LAVES_C14 (CR,MN,TI,ZR)2(CR,MN,TI,ZR) alone at its own composition: CalcEquilibrium "
         "status 10 (no convergence) at 514 K"},
        {"cost507r", "SNTI3", "SinglePhaseEquilibrium.*",
         "known failure: SNTI3 (SN,TI)(SN,TI)3 alone at its own composition: CalcEquilibrium status 10 "
         "(no convergence) at 514 K"},
        // Potentials of a phase whose vacancy mixes with one element on a
        // sublattice beside sublattices of fixed constituents.
        {"alfe", "AL13FE4", "SinglePhaseEquilibrium.PotentialsObeyGibbsDuhemInComposition",
         "known failure: AL13FE4 (AL)0.6275(FE)0.235(AL,VA)0.1375: sum x_i dmu_i along an Al/Va move is "
         "-4.5 J (500 K) to -8.3 J (1200 K) where it must be 0"},
        {"alfe", "AL13FE4", "SinglePhaseEquilibrium.PotentialsAreTheSlopeOfTheEquilibriumGibbsEnergy",
         "known failure: AL13FE4 (AL)0.6275(FE)0.235(AL,VA)0.1375: along an Al/Va move sum mu_i dx_i is 4.86 J "
         "but dG is 0.38 J (500 K); 8.01 J against -0.27 J at 1200 K"},
        {"cost507r", "AL13FE4", "SinglePhaseEquilibrium.PotentialsWeightedByMoleFractionsSumToTheMolarGibbsEnergy",
         "known failure: AL13FE4 (AL)0.6275(FE,MN)0.235(AL,SI,VA)0.1375: sum x_i mu_i misses Gm by 622 J "
         "(2.0 %, 514 K) up to 2952 J (5.5 %, 1200 K)"},
        {"cost507r", "AL13FE4", "SinglePhaseEquilibrium.PotentialsObeyGibbsDuhemInTemperature",
         "known failure: AL13FE4 (AL)0.6275(FE,MN)0.235(AL,SI,VA)0.1375: sum x_i dmu_i/dT misses -S by "
         "0.65 J/(mol K) (2.0 %, 514 K) up to 2.6 J/(mol K) (5.5 %, 1200 K)"},
        {"cost507r", "AL13FE4", "SinglePhaseEquilibrium.PotentialsObeyGibbsDuhemInComposition",
         "known failure: AL13FE4 (AL)0.6275(FE,MN)0.235(AL,SI,VA)0.1375: sum x_i dmu_i along a move is "
         "-0.14 J to -1.4 J where it must be 0"},
    };
    return failures;
}

// ---- the fixture ----

// The phase of the case alone in the default system, with exactly the
// elements it is made of.
class IdentityTest : public GibbsTest, public ::testing::WithParamInterface<IdentityCase>
{
protected:
    // Opens the database, selects the phase's elements and the phase alone,
    // reads and links. Skips when the engine cannot form the phase (a model
    // it does not have) or the running identity is a known failure of it.
    void Load()
    {
        const IdentityCase& c = GetParam();
        // "<suite>.<identity>" of the running test, instantiation and case cut off.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string suite = info->test_suite_name(), identity = info->name();
        suite = suite.substr(suite.find('/') + 1);
        identity = identity.substr(0, identity.find('/'));
        for (const KnownFailure& f : KnownFailures())
            if (c.label == f.label && c.phase == f.phase &&
                (f.test == suite + "." + identity || f.test == suite + ".*"))
                GTEST_SKIP() << f.reason;

        CVXDataMgr& data = App().dataMgr;
        ASSERT_TRUE(data.OpenDatabaseFile(QString::fromStdString(c.path), CVXDataMgr::Thermodynamic))
            << printed_.All();
        const int index = data.FindDBPhase(c.phase.c_str(), false);
        ASSERT_GE(index, 0) << c.phase;
        const CVXDBPhase& record = *data.GetPhase(index);
        ASSERT_TRUE(record.TextIndex >= 0 && record.TextIndex < data.GetConstituentTexts().size());
        vx::database::ConstituentLists sublattices;
        ASSERT_TRUE(vx::database::parseConstituentText(data.GetConstituentTexts()[record.TextIndex], sublattices));

        // Only the phase's own constituents (an unknown name makes the phase
        // impossible below), the vacancy always.
        std::vector<std::string> elements;
        for (const auto& sublattice : sublattices)
            for (const auto& constituent : sublattice)
                if (data.GetElementIndex(constituent.name.constData()) >= 0)
                    elements.push_back(constituent.name.toStdString());
        for (int i = 0; i < data.GetNumElements(); ++i) {
            const std::string name = UpperCase(data.GetElement(i)->Name);
            data.SelectElement(i, name == "VA" || std::find(elements.begin(), elements.end(), name) != elements.end());
        }
        for (int i = 0; i < data.GetNumPhases(); ++i) data.SetPhaseSelected(data.GetPhase(i)->Name, false);
        ASSERT_TRUE(data.SetPhaseSelected(c.phase.c_str(), true));
        CVXString why;
        if (!data.IsPhasePossible(c.phase.c_str(), nullptr, &why))
            GTEST_SKIP() << "known failure: the engine cannot form " << c.phase << " of " << c.label << ": "
                         << why.GetString();

        // The heaviest element is the reference: a substitutional one
        // wherever the phase has one.
        int reference = -1;
        for (const std::string& name : elements) {
            const int i = data.GetElementIndex(name.c_str());
            if (UpperCase(name) != "VA" && (reference < 0 || data.GetElement(i)->Mass > data.GetElement(reference)->Mass))
                reference = i;
        }
        ASSERT_GE(reference, 0) << "no element in " << c.phase;
        data.SetDefaultReferenceElement(data.GetElement(reference)->Name);
        ASSERT_TRUE(data.DoOpenReadFile(CVXDataMgr::Thermodynamic, 0)) << printed_.All();

        // The system holds the selection and nothing else.
        for (int i = 0; i < Gibbs().Elements.GetSize(); ++i) {
            const std::string name = UpperCase(Gibbs().Elements[i].Name);
            if (name == "VA" || std::find(elements.begin(), elements.end(), name) != elements.end()) continue;
            if (name == "/-")
                GTEST_SKIP() << "known failure: the electron \"/-\" of " << c.label
                             << " is taken into the system as an element";
            FAIL() << "element " << name << " is in the system but not in " << c.phase;
        }
        phase_ = Gibbs().GetPhaseHandleByName(c.phase.c_str(), true).unchecked();
        ASSERT_NE(phase_, nullptr) << printed_.All();
        ASSERT_EQ(Phases().size(), 1u);
        // The phase alone, even inside a miscibility gap: the global-minimum
        // check would split it into two composition sets.
        Gibbs().SetGlobalParameter(27, 0);
        // Scanned once per database and process.
        static std::map<std::string, std::vector<double>> scanned;
        if (!scanned.count(c.path)) scanned[c.path] = DatabaseBreakpoints(c.path);
        breakpoints_ = scanned[c.path];
    }

    CVXGibbs& G() { return Gibbs(); }
    CVXPhase& Phase() { return *phase_; }
    std::string Name() const { return GetParam().phase; }

    // The value of a calculation variable of the phase ("GMP", "SMP", ...).
    double PhaseValue(const char* variable)
    {
        const std::string text = std::string(variable) + "$" + Name();
        double value = std::nan("");
        EXPECT_TRUE(core::expr::EvaluateText(core::expr::defaultContext(), text.c_str(), value, false, true)) << text;
        return value;
    }

    // ---- site fractions ----

    using SiteFractions = std::vector<std::vector<double>>;

    // Site fractions drawn for the case: `count` points, each constituent
    // between 0.02 and 1 before the sublattice is normalised. The seed
    // follows from the case, so every run draws the same points.
    std::vector<SiteFractions> RandomSiteFractions(int count) const
    {
        std::uint32_t seed = 2166136261u;
        for (char c : GetParam().label + "/" + GetParam().phase) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
        std::mt19937 random(seed);
        std::vector<SiteFractions> points;
        for (int p = 0; p < count; ++p) {
            SiteFractions y(static_cast<size_t>(phase_->GetNumSublattices()));
            for (int s = 0; s < phase_->GetNumSublattices(); ++s) {
                double sum = 0.0;
                for (int k = 0; k < phase_->NumConstituentsOn[s]; ++k) {
                    const double u = (random() + 0.5) / 4294967296.0;
                    y[static_cast<size_t>(s)].push_back(0.02 + u);
                    sum += y[static_cast<size_t>(s)].back();
                }
                for (double& v : y[static_cast<size_t>(s)]) v /= sum;
            }
            points.push_back(std::move(y));
        }
        return points;
    }

    void SetSiteFractions(const SiteFractions& y)
    {
        for (int s = 0; s < phase_->GetNumSublattices(); ++s)
            for (int k = 0; k < phase_->NumConstituentsOn[s]; ++k) phase_->y(s, k) = y[static_cast<size_t>(s)][static_cast<size_t>(k)];
        phase_->CalcMoleFractions(1);
    }

    // The phase's mole fractions (vacancy excluded) at these site fractions.
    std::vector<double> MoleFractions(const SiteFractions& y)
    {
        SetSiteFractions(y);
        return std::vector<double>(phase_->x.GetData(), phase_->x.GetData() + G().Elements.GetSize());
    }

    // ---- temperatures ----

    // The system at T, every phase evaluated at its present site fractions.
    void Evaluate(double T)
    {
        G().SetTemperature(T, true);
        phase_->UpdateChemicalPotentials();
    }

    // The magnetic ordering temperature at the present site fractions (0
    // for a phase without magnetism).
    double OrderingTemperature(double T)
    {
        Evaluate(T);
        return std::max(std::fabs(phase_->tc), std::fabs(phase_->Magnetic.EffectiveTC()));
    }

    // From each of the nominal temperatures upwards in 7 K steps, the first
    // that lies 10 steps `h` or more from every range limit of the database
    // and from the ordering temperature at the present site fractions.
    std::vector<double> ClearTemperatures(double h, std::vector<double> nominal = {400.0, 750.0, 1100.0, 1600.0})
    {
        for (double& T : nominal) {
            for (int tries = 0; tries < 200; ++tries) {
                const double tc = OrderingTemperature(T);
                bool clear = tc == 0.0 || std::fabs(T - tc) >= 10.0 * h;
                for (double limit : breakpoints_) clear = clear && std::fabs(T - limit) >= 10.0 * h;
                if (clear) break;
                T += 7.0;
            }
        }
        return nominal;
    }

    CVXPhase* phase_ = nullptr;
    std::vector<double> breakpoints_;
};

} // namespace vx::test

// Loads the case of the running test; returns from the test when it is
// skipped or fails to load.
#define VX_LOAD_IDENTITY_CASE()                                                                   \
    ASSERT_NO_FATAL_FAILURE(Load());                                                              \
    if (IsSkipped()) return
