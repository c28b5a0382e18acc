// Phases derived from existing ones: composition sets, "_S"/"_T"/"_TS"
// variants, precipitates and copies from other systems; and the removal of a
// phase.
#include "gibbs/CVXGibbs.h"
#include "gibbs/for_each_phase.h"

#include "app/CVX_coreApp.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include "database/CVXDataMgr.h"
#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"
#include "io/category.h"
#include "io/print.h"

#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kNameMessage = "Gibbs: * Error * new phase name can only contain letters, numbers and underline\n";
constexpr int kMaxConstituentName = 20;

bool isDelimiter(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '!'; }

bool isPhaseNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether every sublattice that the description lists is closed by ":" and
// names only elements of the system that are constituents of that sublattice
// of the phase. The text may end before the last sublattices.
bool isValidDescription(const CVXGibbs& gibbs, const CVXPhase& phase, const char* text)
{
    const char* p = text;
    for (int s = 0; s < phase.GetNumSublattices(); ++s) {
        while (*p && isDelimiter(*p)) ++p;
        if (*p != ':') return false;
        ++p;
        while (*p && isDelimiter(*p)) ++p;
        if (!*p) return true;
        for (;;) {
            const size_t length = std::strcspn(p, " %,:\n\t");
            if (length > static_cast<size_t>(kMaxConstituentName)) return false;
            char name[kMaxConstituentName + 1] = {};
            std::memcpy(name, p, length);
            p += length;
            const int element = gibbs.GetElementIndex(name);
            if (element < 0 || phase.GetConstituentPosition(s, element) <= 0) return false;
            // What follows a "%" (a share) is not checked.
            if (*p == '%') p += 1 + std::strcspn(p + 1, " ,:\n\t");
            if (*p == ':') break; // closes this sublattice and opens the next
            // At the end of the text the next, empty name fails the test.
            if (*p) ++p;
        }
    }
    return true;
}

// The phase whose Next points at `phase`; null for the head or a phase not in the list.
CVXPhase* predecessorOf(const CVXGibbs& gibbs, const CVXPhase* phase)
{
    for (CVXPhase* p = gibbs.PhaseList.unchecked(); p; p = p->Next.unchecked())
        if (p->Next.unchecked() == phase) return p;
    return nullptr;
}

bool isInList(const CVXGibbs& gibbs, const CVXPhase* phase)
{
    for (CVXPhase* p = gibbs.PhaseList.unchecked(); p; p = p->Next.unchecked())
        if (p == phase) return true;
    return false;
}

// The named references to the phase from outside it. The phase's own
// parameters refer back to it; they go with it and do not count.
QStringList externalUsersOf(CVXPhase& phase)
{
    QStringList names = CVXPhaseTracker::trackerNames(&phase);
    const QString ownParameter = QStringLiteral("TThermFkt");
    auto dropOwn = [&](const TThermFktMgr* functions) {
        if (!functions) return;
        for (int i = 0; i < functions->GetSize(); ++i)
            if (functions->At(i)->myPh.unchecked() == &phase) names.removeOne(ownParameter);
    };
    dropOwn(phase.ThermFunctions);
    for (int i = 0; i < phase.DiffusionFunctions.GetSize(); ++i) dropOwn(phase.DiffusionFunctions[i]);
    for (int i = 0; i < phase.PhysicalFunctions.GetSize(); ++i) dropOwn(phase.PhysicalFunctions[i]);
    return names;
}

} // namespace

CVXPhaseHandle CVXGibbs::CreateNewCompositionSet(CVXPhaseHandle parent, int kind, const char* description,
                                                 const char* name, CVXPhaseHandle copyParent)
{
    CVXPhase& P = *parent;
    // An empty text is no text: a phase without a name cannot be addressed.
    if (description && !*description) description = nullptr;
    if (name && !*name) name = nullptr;
    // Sizes first: the fixed fields of the record cannot take longer texts,
    // and nothing is built before we know they fit.
    if (description && std::strlen(description) >= static_cast<size_t>(CVXDBPhase::kTextSize)) return {};
    if (name && std::strlen(name) >= static_cast<size_t>(CVXDBPhase::kNameSize)) {
        vx::io::print(vx::io::Message, kNameMessage);
        return {};
    }

    // 1, 2
    CVXDBPhase record = P.DBPhase;
    if (name) {
        for (const char* c = name; *c; ++c) {
            if (!isPhaseNameCharacter(*c)) {
                vx::io::print(vx::io::Message, kNameMessage);
                return {};
            }
        }
    }

    // 3
    auto phase = std::make_unique<CVXPhase>(this);

    // 4
    if (description) {
        CVXString upper(description);
        upper.MakeUpper();
        if (!isValidDescription(*this, P, upper.GetString()) || !DataMgr) return {};
        std::strncpy(record.Description, upper.GetString(), CVXDBPhase::kTextSize - 1);
        record.TextIndex = DataMgr->AppendConstituentText(QByteArray(upper.GetString()));
    }

    // 5
    if (name) {
        CVXString upper(name);
        upper.MakeUpper();
        if (GetPhaseHandleByName(upper.GetString(), true)) return {};
        std::memset(record.Name, 0, sizeof record.Name);
        std::strncpy(record.Name, upper.GetString(), CVXDBPhase::kNameSize - 1);
    }

    // 6, 7
    const bool plain = !description && kind != 100;
    if (plain) phase->flags |= CVXPhase::FlagPlainCompositionSet;
    if (phase->SetupFromDBPhase(record, DataMgr, this) < 0) {
        CVXString line;
        line.Format("Gibbs: * Error * initializing new composition sets for phase /%s/\n",
                    phase->GetName(0).toLatin1().constData());
        vx::io::print(vx::io::Message, line.GetString());
        return {};
    }

    // 8: the parent counts the set at once; a later failure takes it back, so
    // that a refused set does not keep its parent from being removed.
    struct ChildCount
    {
        CVXPhase* parent = nullptr;
        bool keep = false;
        ~ChildCount()
        {
            if (parent && !keep) --parent->NumChildren;
        }
    } childCount;
    if (plain) {
        ++P.NumChildren;
        childCount.parent = &P;
    }
    if (plain || (kind == 100 && !description)) phase->CompositionSetNumber = P.NumChildren;

    // 9
    phase->flags |= CVXPhase::FlagInSystem;
    phase->CreationIndex = NumActivePhases;
    if (plain)
        phase->Parent = &P;
    else if (kind == 100 && copyParent)
        phase->Parent = copyParent.unchecked();

    // 10
    if (!DataMgr) return {};
    phase->ThermFunctions = DataMgr->GetPhaseFunctionManager(phase.get(), &P).release();
    if (!phase->ThermFunctions) return {};
    phase->NeuralNetworkAlias = FindNeuralNetworkAlias(*phase);
    if (kind != 0) phase->CompositionSetNumber = P.CompositionSetNumber;
    if (kind == 100) {
        phase->Kind = P.Kind;
        phase->PrecipitateNumber = P.PrecipitateNumber;
    } else {
        phase->Kind = kind;
    }

    // 11: a precipitate gets its number only later, so its name may repeat here.
    const QByteArray fullName = phase->GetName(0).toLatin1();
    if (kind != CVXPhase::KindPrecipitate && GetPhaseHandleByName(fullName.constData(), true)) return {};

    // 12: a composition set stands behind its parent and the sets already there.
    CVXPhase* const created = phase.release();
    childCount.keep = true;
    CVXPhase* after = nullptr;
    if (kind == 0 && isInList(*this, &P)) {
        after = &P;
        while (after->Next.unchecked() && after->Next->CompositionSetNumber != 0) after = after->Next.unchecked();
    } else {
        for (after = PhaseList.unchecked(); after && after->Next.unchecked(); after = after->Next.unchecked()) {}
    }
    if (after) {
        created->Next = after->Next.unchecked();
        after->Next = created;
    } else {
        PhaseList = created;
    }
    if (kind != 0) created->KinMgr.alias = fullName.constData();

    // 13, 14
    created->SetupMagneticModel();
    created->SetupPhase(0);
    created->SetupVariableIndex(0);
    created->LinkFunctions(DataMgr, this);
    created->LinkParameters();
    created->LinkedDataMgr = DataMgr;
    created->LinkThermodynamicFunctions();
    ExpandPhaseWildcards(*created);
    created->InitAmount();

    // 15
    ++NumPhases;
    ++NumActivePhases;
    SetupPhaseTotal = 0;
    forEachPhase(*this, [&](CVXPhase& p) { SetupPhaseTotal += p.SetupPhase(SetupPhaseTotal); });
    created->f = 0.0;

    // 16
    SetupEquationSystem();
    WorkAreaCount = 0;
    NumLinkedFunctionsTotal = 0;
    forEachPhase(*this, [&](CVXPhase& p) {
        WorkAreaCount += p.NumUnknowns + p.NumSublatticeRows + p.NumTrapRows + p.NumTrapUnknowns + 1;
        if (p.NumLinkedFunctions > 0) NumLinkedFunctionsTotal += static_cast<std::uint32_t>(p.NumLinkedFunctions);
    });
    for (int i = 0; i < Elements.GetSize(); ++i)
        if (i != VacancyIndex && i != ReferenceElement) WorkAreaCount += 2;

    // 17: never smaller than the equation system just counted.
    const int needed = std::max(WorkAreaCount + SetupPhaseTotal, static_cast<int>(SolverSize));
    SetupSolverWorkArea(static_cast<unsigned int>(needed + 10));

    // 18: lines for the states and buffers the system already holds.
    const CVXPhaseResultLines& shape = created->BufferLines;
    auto shaped = [&](CVXPhaseResultLines& lines, int count) {
        lines.RemoveAllLines();
        lines.SetDimensions(shape.GetSiteValueCount(), shape.GetElementCount(), shape.GetUnknownCount());
        for (int row = 0; row < count; ++row) lines.InsertLine(row);
    };
    if (StateNames.GetSize() > 0) shaped(created->StateLines, StateNames.GetSize());
    created->BufferLineSets.clear();
    for (const CVXGibbsResultLines& buffer : std::as_const(Buffers))
        shaped(created->BufferLineSets.emplace_back(), buffer.GetNumLines());

    // 19: variants and precipitates start from the parent's major constituents.
    if (kind != 0) {
        CVXString majors;
        P.GetConstituentsText(majors, 7);
        created->SetupConstituents(majors.GetString(), 0);
        created->SetStartValues();
    }

    // 20
    created->SetupDiffusionData(&P);
    created->SetupPhysicalData(&P);
    created->ReadDefaultParameters();
    created->SetTemperaturePressure(EffectiveTemperature(), Pressure, 2);

    // 21
    for (int i = 0; i < PrecipitationDomains.GetSize(); ++i)
        if (PrecipitationDomains[i]) PrecipitationDomains[i]->UpdatePrecipitates();

    // 22
    created->OriginalParent = &P;
    SetupEquilibriumVariables();
    if (App) SetKernelFlags(CVX_coreApp::SystemLinked | CVX_coreApp::EquationSystemCounted);
    emit phaseNamesChanged();
    return created;
}

CVXPhaseHandle CVXGibbs::CreateNewPhaseFrom(CVXPhase* phase, int kind, int precipitateNumber)
{
    CVXPhaseHandle x = GetCheckedPhase(phase);
    if (!x) return {};
    if (kind == CVXPhase::KindNone && x->Parent) {
        x = x->Parent.unchecked();
    } else if (kind == CVXPhase::KindT || kind == CVXPhase::KindS) {
        const QByteArray variant = (x->GetName(0) + (kind == CVXPhase::KindT ? "_T" : "_S")).toLatin1();
        if (GetPhaseHandleByName(variant.constData(), true)) return {};
    }
    const CVXPhaseHandle created = CreateNewCompositionSet(x, kind, nullptr, nullptr, {});
    if (!created) return {};
    created->PrecipitateNumber = precipitateNumber;
    created->KinMgr.alias = created->GetName(0).toLatin1().constData();
    return created;
}

CVXPhaseHandle CVXGibbs::CreateNewCompositionSetFrom(CVXPhase* phase, const char* description, const char* name)
{
    CVXPhaseHandle x = GetCheckedPhase(phase);
    if (!x) return {};
    while (x->Parent) x = x->Parent.unchecked();
    return CreateNewCompositionSet(x, CVXPhase::KindNone, description, name, {});
}

CVXPhaseHandle CVXGibbs::CreateNewPrecipitateFrom(CVXPhase* phase, int& error, const char* alias)
{
    error = 0;
    CVXPhaseHandle x = GetCheckedPhase(phase);
    if (!x) return {};
    if (x->Parent && x->KinMgr.IsKineticPrecipitate(x, true)) x = x->Parent.unchecked();

    const bool withAlias = alias && *alias;
    if (withAlias) {
        bool used = false;
        forEachPhase(*this, [&](CVXPhase& p) { used = used || std::strcmp(p.KinMgr.alias.GetString(), alias) == 0; });
        if (used) {
            vx::io::print(vx::io::Message, "Gibbs: * Error * alias name is already used\n");
            return {};
        }
    }

    // The first free number; a "_S" variant shares the numbers of its base phase.
    QString base = x->GetName(0);
    if (base.endsWith(QStringLiteral("_S"))) base.chop(2);
    int number = -1;
    for (int n = 0; n < 100 && number < 0; ++n) {
        const QString candidate = base + QStringLiteral("_P%1").arg(n);
        bool taken = false;
        forEachPhase(*this, [&](CVXPhase& p) {
            taken = taken || p.GetName(0).compare(candidate, Qt::CaseInsensitive) == 0;
        });
        if (!taken) number = n;
    }
    if (number < 0) {
        error = 1051;
        return {};
    }

    const CVXPhaseHandle created = CreateNewPhaseFrom(x, CVXPhase::KindPrecipitate, number);
    if (!created) {
        error = 1050;
        return {};
    }
    created->KinMgr.isPrecipitate = true;
    SetPhaseFlags(created, CVXPhase::FlagPrecipitate | CVXPhase::FlagDormant, 1);
    SetPhaseFlags(x, CVXPhase::FlagPrecipitate | CVXPhase::FlagFixed, 1);
    const QByteArray ownName = created->GetName(0).toLatin1();
    SetKineticPropertyFromHandle(created, 2, 0, 0.0, withAlias ? alias : ownName.constData());
    created->KinMgr.InitializeKineticData(25);
    emit phaseNamesChanged();
    return created;
}

int CVXGibbs::RemovePhase(CVXPhase* phase, int force)
{
    const CVXPhaseHandle checked = GetCheckedPhase(phase);
    if (!checked) return 0;
    return DeletePhase(checked, force);
}

int CVXGibbs::DeletePhase(CVXPhaseHandle phase, int force)
{
    CVXPhase& x = *phase;
    CVX_coreApp& app = CVX_coreApp::instance();

    // 1, 2
    if (!force) {
        const QStringList users = externalUsersOf(x);
        if (!users.isEmpty()) {
            app.ReportErrorQString(QStringLiteral("Can not delete phase which is used:\n") +
                                   users.join(QStringLiteral("\r\n")));
            return 0;
        }
    }
    if (x.NumChildren != 0) {
        app.ReportError("Can not delete phase which has children");
        return 0;
    }

    // 3
    if (!isInList(*this, &x)) return 0;
    if (CVXPhase* before = predecessorOf(*this, &x))
        before->Next = x.Next.unchecked();
    else
        PhaseList = x.Next.unchecked();
    x.Next.clear();

    // 4
    CVXPhase* const parent = x.Parent.unchecked();
    if (parent) {
        --parent->NumChildren;
        int number = 0;
        forEachPhase(*this, [&](CVXPhase& p) {
            if (p.Parent.unchecked() != parent || p.Kind == CVXPhase::KindPrecipitate) return;
            p.CompositionSetNumber = ++number;
            p.GetName(0);
        });
    } else if (DataMgr) {
        DataMgr->SetPhaseSelected(x.BaseName, false);
    }

    // 5
    --NumPhases;
    --NumActivePhases;
    emit phaseNamesChanged();
    for (int i = 0; i < PrecipitationDomains.GetSize(); ++i)
        if (PrecipitationDomains[i]) PrecipitationDomains[i]->RemovePhaseReferences(phase);

    // 6
    if ((x.flags & CVXPhase::FlagPrecipitate) && parent) UpdatePrecipitateParentFlag(parent);

    // 7
    delete &x;
    SetupEquationSystem();
    SetupEquilibriumVariables();
    return 1;
}

void CVXGibbs::UpdatePrecipitateParentFlag(CVXPhaseHandle parent)
{
    if (!parent) return;
    bool stillParent = false;
    forEachPhase(*this, [&](CVXPhase& p) {
        stillParent = stillParent || (p.Parent.unchecked() == parent.unchecked() && (p.flags & CVXPhase::FlagPrecipitate));
    });
    if (!stillParent) parent->flags &= ~static_cast<std::uint32_t>(CVXPhase::FlagPrecipitate);
}

CVXPhaseHandle CVXGibbs::CopyPhaseFrom(CVXPhaseHandle source)
{
    CVXPhase& s = *source;
    CVXPhaseHandle parent;
    if (s.Parent) parent = GetPhaseHandleByName(s.Parent->GetName(0).toLatin1().constData(), true);

    CVXPhase& copy = *CreateNewCompositionSet(source, 100, nullptr, nullptr, parent);
    copy.flags = s.flags;
    copy.CompositionSetNumber = s.CompositionSetNumber;
    copy.CreationIndex = s.CreationIndex;
    copy.Parent = parent.unchecked();
    copy.GetName(0);

    // A phase without kinetic data has no size classes to set up.
    const int sizeClasses = s.KinMgr.GetNumSizeClasses();
    if (sizeClasses > 0 && !copy.KinMgr.InitializeKineticData(sizeClasses)) return {};
    return &copy;
}

int CVXGibbs::GetNumKineticPrecipitates() const
{
    int count = 0;
    forEachPhase(*this, [&](CVXPhase& p) { count += p.KinMgr.IsKineticPrecipitate(&p, true) ? 1 : 0; });
    return count;
}

int CVXGibbs::ConvertStoredPrecipitateName(CVXString& name)
{
    const int n = name.GetLength();
    if (n >= 3 && name[n - 3] == '_' && name[n - 2] == 'K' && std::isdigit(static_cast<unsigned char>(name[n - 1])))
        name.SetAt(n - 2, 'P');
    return 1;
}

int CVXGibbs::FindNeuralNetworkAlias(const CVXPhase& phase) const
{
    return DataMgr ? DataMgr->GetNeuralNetworks().FindByPhase(phase.BaseName) : -1;
}
