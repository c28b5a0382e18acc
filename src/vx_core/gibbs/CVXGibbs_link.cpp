// Linking a Gibbs system to the database manager, creating its phases, and the
// name look-ups of phases and elements.
#include "gibbs/CVXGibbs.h"
#include "gibbs/for_each_phase.h"

#include "numerics/CVXSolverWorkArea.h"
#include "app/CVX_coreApp.h"
#include "kinetics/CVXKineticAccelerator.h"
#include "phase/CVXPhase.h"

#include "database/CVXDataMgr.h"
#include "database/TThermFktMgr.h"
#include "io/category.h"
#include "io/print.h"

#include "kernel_helpers.h"

#include <QMutexLocker>

#include <cctype>
#include <cstring>
#include <memory>

namespace {

using vx::io::print;

void printMessage(const char* text) { print(vx::io::Message, text); }

// Prefix and exact matches of a query against a name, case ignored.
struct NameMatch
{
    bool prefix = false;
    bool exact = false;
};

NameMatch matchName(const char* query, const char* name)
{
    const size_t q = std::strlen(query);
    const size_t n = std::strlen(name);
    if (q > n) return {};
    for (size_t i = 0; i < q; ++i)
        if (std::toupper(static_cast<unsigned char>(query[i])) != std::toupper(static_cast<unsigned char>(name[i])))
            return {};
    return {true, q == n};
}

} // namespace

// ---- linking ----

int CVXGibbs::LinkSystem(int compositionSets, bool relinkOnly)
{
    const bool full = !relinkOnly;
    const bool isDefault = OwnsSolverWorkArea != 0;
    CVXGibbs* const defaultSystem = App ? &App->defaultGibbs : nullptr;

    // 1-3
    NumLinkedFunctionsTotal = 0;
    if (isDefault && full && App) App->ShowStatusString("linking phase data and symbols ...");
    if (full) {
        RemoveAllPhases();
        if (App) ClearKernelFlags(CVX_coreApp::SystemLinked);
    }
    LastEvalTemperature = -1.0;
    TemperatureUnknown = false;
    ElementAmountUnknown = false;
    // The offset stays apart from Temperature: everything is evaluated at
    // their sum, so folding it in here would count it again at every link.
    if (Temperature <= 0.0) Temperature = 1000.0;

    // 4: the elements.
    if (Elements.GetSize() == 0) {
        if (isDefault && full) {
            TakeSelectedElements();
        } else if (defaultSystem && defaultSystem != this) {
            Elements.SetSize(defaultSystem->Elements.GetSize());
            for (int i = 0; i < Elements.GetSize(); ++i) Elements[i] = defaultSystem->Elements[i];
            NumSelectedElements = Elements.GetSize();
            ReferenceElement = defaultSystem->ReferenceElement;
            VacancyIndex = defaultSystem->VacancyIndex;
            emit elementsChanged();
        }
    }

    // 5
    ResizeElementArrays();
    VacancyIndex = GetElementIndex("VA");
    for (int i = 0; i < Elements.GetSize(); ++i) {
        ElementContentChange[i] = 0.0;
        backDiffusion[i] = 0;
    }

    // 6: the reference element and the database manager agree.
    if (ReferenceElement < 0 && DataMgr && !DataMgr->GetReferenceElementName().IsEmpty()) {
        ReferenceElement = GetElementIndex(DataMgr->GetReferenceElementName().GetString());
        DataMgr->SetReferenceElementIndex(ReferenceElement);
    }
    if (DataMgr && DataMgr->GetReferenceElementIndex() < 0 && ReferenceElement >= 0)
        DataMgr->SetDefaultReferenceElement(Elements[ReferenceElement].Name, ReferenceElement);

    // 7
    if (ReferenceElement >= 0) ReadReferenceElementDefaults();
    HandPhaseConditions();

    // 8
    if (full) {
        if (CreateAllPhases(*this, compositionSets) != 0) {
            printMessage("Gibbs: * Error * creating phases, system not linked ...\n");
            if (App) App->NotifyFailure();
            return -1;
        }
        CreateNewBuffer("_default_");
    }

    // 9
    SetupPhaseTotal = 0;
    forEachPhase(*this, [&](CVXPhase& phase) {
        if (full) phase.flags |= CVXPhase::FlagInSystem | CVXPhase::FlagActive;
        SetupPhaseTotal += phase.SetupPhase(SetupPhaseTotal);
    });

    // 10
    if (isDefault && DataMgr) {
        for (int kind = CVXDataMgr::Thermodynamic; kind <= CVXDataMgr::Physical; ++kind) {
            TThermFktMgr& functions = DataMgr->GetFunctionManager(kind);
            functions.Link(functions);
        }
    }

    // 11
    forEachPhase(*this, [&](CVXPhase& phase) {
        phase.LinkFunctions(DataMgr, this);
        phase.LinkParameters();
        phase.LinkedDataMgr = DataMgr;
        phase.LinkThermodynamicFunctions();
        if (isDefault) ExpandPhaseWildcards(phase);
        CVXKineticsMgr& kinetics = phase.KinMgr;
        if (kinetics.hasSolTrapPhaseName)
            kinetics.sol_trap_phase = GetPhaseHandleByName(kinetics.solTrapPhaseName.GetString(), true).unchecked();
        if (kinetics.hasPrecDomainName)
            kinetics.PrecDomain = GetPrecipitationDomain(GetPrecipitationDomainIndex(kinetics.precDomainName.GetString()));
        if (kinetics.hasSmallClusterPhaseName)
            kinetics.small_cluster_phase =
                GetPhaseHandleByName(kinetics.smallClusterPhaseName.GetString(), true).unchecked();
    });

    // 12
    const std::int32_t savedSwitch = RefPhaseAmountFromBalance;
    RefPhaseAmountFromBalance = 0;
    if (!SetupEquationSystem()) return 0;

    // 13
    WorkAreaCount = 0;
    forEachPhase(*this, [&](CVXPhase& phase) {
        WorkAreaCount += phase.NumUnknowns + phase.NumSublatticeRows + phase.NumTrapRows + phase.NumTrapUnknowns +
                         phase.NumFixedElementRows + 1;
        if (full) phase.InitAmount();
        // A phase without parameters of its own reports -1; it adds nothing.
        if (phase.NumLinkedFunctions > 0) NumLinkedFunctionsTotal += static_cast<std::uint32_t>(phase.NumLinkedFunctions);
    });

    // 14
    for (int i = 0; i < Elements.GetSize(); ++i) {
        const bool component = i != VacancyIndex && i != ReferenceElement;
        ComponentFlags[i] = component ? 1 : 0;
        if (component) ++WorkAreaCount;
    }

    // 15
    if (isDefault && full) {
        CVXString line;
        line.Format("Gibbs: %d functions linked ...\n", static_cast<int>(NumLinkedFunctionsTotal));
        printMessage(line.GetString());
        line.Format("Gibbs: T = %f K, P = %f Pa, moles = 1\n\n", Temperature, Pressure);
        printMessage(line.GetString());
    }

    // 16
    SetupSolverWorkArea(SolverSize + 10);

    // 17
    if (ReferenceElement < 0) {
        if (!full) {
            if (defaultSystem && defaultSystem != this) ReferenceElement = defaultSystem->ReferenceElement;
            if (DataMgr) DataMgr->SetReferenceElementIndex(ReferenceElement);
        } else if (DataMgr && !DataMgr->GetReferenceElementName().IsEmpty()) {
            ReferenceElement = GetElementIndex(DataMgr->GetReferenceElementName().GetString());
            DataMgr->SetReferenceElementIndex(ReferenceElement);
        }
    }

    // 18
    forEachPhase(*this, [&](CVXPhase& phase) {
        int children = 0;
        forEachPhase(*this, [&](CVXPhase& other) { children += other.Parent.unchecked() == &phase ? 1 : 0; });
        phase.NumChildren = children;
    });

    // 19
    SetupEquilibriumVariables();
    double* const solution = SolverWorkArea->Solution.GetData();
    GetSystemVector(solution);
    SetSystemVector(solution);
    ResetSystemVector();
    CalcGibbsEnergies();

    // 20
    const std::int32_t linkedFlags = CVX_coreApp::SystemLinked | CVX_coreApp::EquationSystemCounted;
    if (ReferenceElement >= 0) {
        if (App) SetKernelFlags(linkedFlags);
    } else if (Elements.GetSize() > 0) {
        print(vx::io::CalcWarning, "*** warning *** no reference element defined, trying some default\n");
        int candidate = -1;
        for (int i = 0; i < Elements.GetSize() && candidate < 0; ++i)
            if (i != VacancyIndex && IsSubstitutionalElement(i)) candidate = i;
        if (candidate < 0) {
            print(vx::io::CalcError, "*** error *** no reference element found\n");
        } else {
            SetReferenceElement(candidate);
            CVXString line;
            line.Format("*** warning *** default reference element set to '%s', please check\n",
                        Elements[candidate].Name);
            print(vx::io::CalcWarning, line.GetString());
            if (App) SetKernelFlags(linkedFlags);
        }
    }

    // 21
    HandPhaseConditions();
    RefPhaseAmountFromBalance = savedSwitch;
    return static_cast<int>(NumLinkedFunctionsTotal);
}

void CVXGibbs::ExpandPhaseWildcards(CVXPhase& phase)
{
    if (!phase.ThermFunctions) return;
    // The phase's constituents by sublattice, for parameters written with "*".
    TThermFkt::Sublattices constituents;
    for (int s = 0; s < phase.GetNumSublattices(); ++s) {
        QList<QByteArray>& names = constituents.emplace_back();
        for (int k = 0; k < phase.NumConstituentsOn[s]; ++k) {
            const int element = phase.Constituents(s, k);
            if (IsValidElementIndex(element)) names.append(QByteArray(Elements[element].Name));
        }
    }
    const QByteArray name(phase.DBPhase.Name);
    phase.ThermFunctions->ExpandWildcards([&](const QByteArray& phaseName) -> const TThermFkt::Sublattices* {
        return CompareNoCase(phaseName.constData(), name.constData()) == 0 ? &constituents : nullptr;
    });
}

void CVXGibbs::ResizeElementArrays()
{
    const int n = Elements.GetSize();
    SystemChemicalPotentials.SetSize(n);
    ComponentFlags.SetSize(n);
    ElementContentChange.SetSize(n);
    CompositionControl.SetSize(n);
    backDiffusion.SetSize(n);
}

// ---- phases ----

int CreateAllPhases(CVXGibbs& gibbs, int compositionSets)
{
    gibbs.RemoveAllPhases();
    CVXDataMgr* const dataMgr = gibbs.DataMgr;
    int created = 0;
    if (dataMgr) {
        for (int index = dataMgr->GetNumPhases() - 1; index >= 0; --index) {
            const CVXDBPhase* record = dataMgr->GetPhase(index);
            if (!record->Selected) continue;
            auto phase = std::make_unique<CVXPhase>(&gibbs);
            if (phase->SetupFromDBPhase(*record, dataMgr, &gibbs) < 0) {
                CVXString line;
                line.Format("Gibbs: * Error * initializing phase /%s/\n", record->Name);
                print(vx::io::Message, line.GetString());
                return -1;
            }
            CVXPhase* const raw = phase.release();
            raw->flags |= CVXPhase::FlagInSystem;
            raw->Next = gibbs.PhaseList.unchecked();
            gibbs.PhaseList = raw;
            raw->CreationIndex = created++;
            raw->ThermFunctions = dataMgr->GetPhaseFunctionManager(raw, nullptr).release();
            raw->NeuralNetworkAlias = gibbs.FindNeuralNetworkAlias(*raw);
            // p and the anti-ferromagnetic factor come from the database's
            // magnetic definition (an ordered phase may take its disordered part's).
            raw->SetupMagneticModel();
            raw->SetTemperaturePressure(gibbs.EffectiveTemperature(), gibbs.Pressure, 2);
            raw->ReadDefaultParameters();
            ++gibbs.NumPhases;
            ++gibbs.NumActivePhases;
        }
    }
    if (created == 0) {
        print(vx::io::Message, "Gibbs: * Error * no phases selected ...\n");
        return -1;
    }

    // The additional composition sets the database asks for, each with its
    // major constituents.
    int setsCreated = 0;
    if (compositionSets != 0 && dataMgr) {
        for (const CVXCompositionSetDef& definition : dataMgr->GetCompositionSetDefs()) {
            // Sets belong to the phases read: a database phase the user did
            // not select (or that its elements cannot form) has none.
            const int record = dataMgr->FindDBPhase(definition.Phase, false);
            if (record >= 0 && !dataMgr->GetPhase(record)->Selected) continue;
            const CVXPhaseHandle phase = gibbs.GetPhaseHandleByName(definition.Phase, true);
            if (!phase) {
                print(vx::io::Message, "* Error * phase not found in CreateAllPhases()...\n");
                emit gibbs.phaseNamesChanged();
                return -1;
            }
            // A set that cannot be made is a fault of the database: "invalid phase".
            CVXPhase& set = *gibbs.CreateNewCompositionSet(phase, 0, nullptr, nullptr, {});
            if (!definition.MajorText.isEmpty()) set.SetupConstituents(definition.MajorText.constData(), 0);
            ++setsCreated;
        }
    }

    emit gibbs.phaseNamesChanged();
    gibbs.CurrentLine.RemoveAllLines();
    gibbs.CurrentLine.InsertLine(0);
    if (gibbs.OwnsSolverWorkArea) {
        CVXString line;
        line.Format("Gibbs: %d Phases / %d Composition-Set(s) created\n", gibbs.NumPhases - setsCreated, setsCreated);
        print(vx::io::Message, line.GetString());
    }
    return 0;
}

CVXPhaseHandle CVXGibbs::GetPhaseHandleByName(const char* name, bool exactOnly)
{
    if (!name || !*name) return {};
    const QMutexLocker lock(&Mutex);
    int prefixMatches = 0;
    int exactMatches = 0;
    CVXPhase* lastPrefix = nullptr;
    CVXPhase* lastExact = nullptr;
    forEachPhase(*this, [&](CVXPhase& phase) {
        const QByteArray full = phase.GetName(0).toUtf8();
        const NameMatch byName = matchName(name, full.constData());
        if (byName.prefix) {
            ++prefixMatches;
            lastPrefix = &phase;
        }
        if (byName.exact) {
            ++exactMatches;
            lastExact = &phase;
        }
        // A precipitate also answers to its alias; an alias that repeats its
        // name counts once more, as a second phase of that name would.
        if (lastExact != &phase && phase.KinMgr.IsKineticPrecipitate(&phase, true)) {
            const NameMatch byAlias = matchName(name, phase.KinMgr.alias.GetString());
            if (byAlias.prefix) {
                ++prefixMatches;
                lastPrefix = &phase;
            }
            if (byAlias.exact) {
                ++exactMatches;
                lastExact = &phase;
            }
        }
    });
    if (prefixMatches < 2) return exactOnly ? lastExact : lastPrefix;
    return exactMatches == 1 ? lastExact : nullptr;
}

int CVXGibbs::GetElementIndex(const char* name) const
{
    if (!name) return -1;
    for (int i = 0; i < Elements.GetSize(); ++i)
        if (CompareNoCase(Elements[i].Name, name) == 0) return i;
    if (CompareNoCase(name, "SV") == 0) return VacancyIndex;
    return -1;
}

bool CVXGibbs::IsSubstitutionalElement(int element) const
{
    return IsValidElementIndex(element) && Elements[element].Mass > 18.0;
}

bool CVXGibbs::ReadReferenceElementDefaults()
{
    if (!IsValidElementIndex(ReferenceElement)) return false;
    if (!App) return true;
    CVXString category;
    category.Format("global\\%s", Elements[ReferenceElement].Name);
    const struct
    {
        const char* variable;
        double CVXGibbs::*member;
    } defaults[] = {
        {"step_start", &CVXGibbs::rangeStart},
        {"step_stop", &CVXGibbs::rangeStop},
        {"step_width", &CVXGibbs::stepWidth},
        {"equilib_temperature", &CVXGibbs::Temperature},
        {"default_molar_volume", &CVXGibbs::DefaultMolarVolume},
    };
    for (const auto& item : defaults) {
        const std::unique_ptr<char[]> text(App->GetDefaultValue(category.GetString(), item.variable));
        double value = 0.0;
        if (text && GetCalcVariable(text.get(), value, false, false) == 1) this->*(item.member) = value;
    }
    return true;
}

int CVXGibbs::SetupSolverWorkArea(unsigned int dimension)
{
    if (!SolverWorkArea) {
        // A node system takes the work area of its node group, which the node
        // sets before linking; only the default system makes its own.
        if (!OwnsSolverWorkArea) return 0;
        SolverWorkArea = new CVXSolverWorkArea;
    }
    CVXSolverWorkArea& w = *SolverWorkArea;
    const int n = static_cast<int>(dimension);
    for (myCArray<double>* v : {&w.Solution, &w.SavedSolution, &w.SavedStep, &w.Residuals, &w.Trial, &w.Step,
                                &w.SavedResiduals, &w.Scale})
        v->SetSize(n);
    w.Pivots.SetSize(n);
    for (myCArray<double>* v : {&w.Solution, &w.SavedSolution, &w.SavedStep})
        for (int i = 0; i < n; ++i) (*v)[i] = 0.0;
    w.Jacobian.Resize(n);
    w.Factors.Resize(n);
    w.WorkRows.Resize(n);
    w.ElementPotentials.SetSize(WorkAreaCount);
    w.SiteBalanceMultipliers.SetSize(WorkAreaCount);
    w.TrapMultipliers.SetSize(WorkAreaCount);
    w.PrimaryFlags.SetSize(NumPrimaryUnknowns);
    UnknownFlags.SetSize(n);
    SetupKineticAccelerator(false);
    return 0;
}

void CVXSolverRows::Resize(int n)
{
    size_ = n > 0 ? n : 0;
    values_.assign(static_cast<size_t>(size_) * static_cast<size_t>(size_), 0.0);
    rows_.resize(static_cast<size_t>(size_));
    for (int i = 0; i < size_; ++i) rows_[static_cast<size_t>(i)] = values_.data() + static_cast<size_t>(i) * size_;
}

// ---- thermodynamic parameters of a phase ----

int CVXPhase::LinkThermodynamicFunctions()
{
    if (!ThermFunctions) return 1;
    ThermFunctions->LinkPhaseParameters(this, Gibbs);
    CVXString duplicates;
    if (ThermFunctions->ReportDuplicates(&duplicates) > 0) print(vx::io::Message, duplicates.GetString());
    ThermFunctions->PairTernaryParameters();
    return 1;
}
