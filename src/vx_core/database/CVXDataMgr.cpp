#include "database/CVXDataMgr.h"

#include "database/DatabaseReader.h"
#include "database/constituent_text.h"
#include "database/database_search.h"
#include "database/database_text.h"

#include "crypto/crypto_errors.h"
#include "crypto/decrypting_device.h"
#include "io/category.h"
#include "io/print.h"

#include "common/kernel_helpers.h"

#include <QBuffer>
#include <QFile>

#include <cstring>

namespace {

using vx::io::endl;
using vx::io::print;

bool sameName(const char* a, const char* b) { return CompareNoCase(a, b) == 0; }

void printOpenError(const QString& name, const QString& error)
{
    print(vx::io::CalcError, "ERROR when opening database '", name, "' ...", endl);
    print(vx::io::CalcError, error, endl);
}

} // namespace

CVXDataMgr::CVXDataMgr()
{
    for (int kind = Thermodynamic; kind <= Physical; ++kind) ClearKind(kind);
}

CVXDataMgr::~CVXDataMgr() = default;

// ---- kernel flags ----

void CVXDataMgr::SetFlagWord(std::uint32_t* word) { flags_ = word ? word : &ownFlags_; }

bool CVXDataMgr::IsStatusFlagSet(std::uint32_t mask) const { return (*flags_ & mask) != 0; }

void CVXDataMgr::SetStatusFlag(std::uint32_t mask, bool on)
{
    if (on)
        *flags_ |= mask;
    else
        *flags_ &= ~mask;
}

// ---- files ----

bool CVXDataMgr::OpenDatabaseFile(const QString& name, int kind, bool testMode, int /*option*/)
{
    if (!ValidKind(kind)) return false;
    const QString path = vx::database::findDatabaseFile(name, kind);
    if (testMode) return !path.isEmpty();

    Reset(kind);
    if (hooks_.removeAllNodeGroups) hooks_.removeAllNodeGroups();
    if (kind == Thermodynamic && hooks_.saveDefaultComposition) hooks_.saveDefaultComposition();

    if (path.isEmpty()) {
        printOpenError(name, QStringLiteral("File '%1' not found!").arg(name));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printOpenError(name, QStringLiteral("File '%1' can not be read: %2").arg(name, file.errorString()));
        return false;
    }
    if (!LoadFileBytes(kind, name, file.readAll(), true)) return false;
    SetStatusFlag(kind == Thermodynamic ? ThermodynamicOpen : kind == Diffusion ? DiffusionOpen : PhysicalOpen, true);
    print(vx::io::Message, " - OK -", endl);
    return true;
}

bool CVXDataMgr::LoadFileBytes(int kind, const QString& name, const QByteArray& fileBytes, bool announce)
{
    QByteArray raw;
    bool isProtected = false;
    try {
        // The device checks the whole file before it hands out a byte, so a
        // wrong key or a damaged file never reaches the statement reader.
        QBuffer file;
        file.setData(fileBytes);
        file.open(QIODevice::ReadOnly);
        if (std::unique_ptr<QIODevice> plain = crypto::openDecryptingDevice(file)) {
            plain->open(QIODevice::ReadOnly);
            raw = plain->readAll();
            isProtected = true;
        } else {
            raw = fileBytes;
        }
    } catch (const common::exc::Exception& e) {
        // Only enciphered files raise here: plain ones give a null device.
        print(vx::io::CalcError, "*** error *** cannot read protected database '", name, "': ",
              QString::fromStdString(e.message()), endl);
        return false;
    }

    if (announce) print(vx::io::Message, "opening database '", name, "' ...", endl);
    currentKind_ = kind;
    vx::database::DatabaseReader reader(*this, kind, name.toUtf8(), isProtected);
    if (!reader.Read(vx::database::decodeDatabaseText(raw))) {
        Reset(kind);
        return false;
    }
    Data(kind).fileName = name;
    Data(kind).isProtected = isProtected;
    Data(kind).fileBytes = fileBytes;
    return true;
}

bool CVXDataMgr::Reset(int kind)
{
    if (!ValidKind(kind)) return true;
    if (kind == Thermodynamic) {
        Reset(Physical);
        Reset(Diffusion);
    }
    if (hooks_.resetGibbsData) hooks_.resetGibbsData(kind);
    ClearKind(kind);
    switch (kind) {
    case Thermodynamic:
        elements_.clear();
        species_.clear();
        phases_.clear();
        antiFerromagnetic_.clear();
        ionic_.clear();
        constituentTexts_.clear();
        compositionSets_.clear();
        infoTexts_.clear();
        networks_.Clear();
        referenceIndex_ = -1;
        SetStatusFlag(ThermodynamicOpen | ThermodynamicRead | SystemLinked, false);
        break;
    case Diffusion:
        magneticMobility_.clear();
        SetStatusFlag(DiffusionOpen | DiffusionRead, false);
        break;
    case Physical:
        physical_.clear();
        SetStatusFlag(PhysicalOpen | PhysicalRead, false);
        break;
    }
    return true;
}

void CVXDataMgr::ClearKind(int kind)
{
    static const char* const names[] = {"thermodynamic functions", "diffusion functions", "physical functions"};
    KindData& data = Data(kind);
    data.functions = std::make_unique<TThermFktMgr>(names[kind - 1]);
    data.parameters.clear();
    data.fileName.clear();
    data.isProtected = false;
    data.fileBytes.clear();
}

const QString& CVXDataMgr::GetFileName(int kind) const
{
    static const QString none;
    return ValidKind(kind) ? Data(kind).fileName : none;
}

bool CVXDataMgr::IsProtected(int kind) const { return ValidKind(kind) && Data(kind).isProtected; }

// ---- elements ----

int CVXDataMgr::GetNumElements(bool selectedOnly) const
{
    if (!selectedOnly) return static_cast<int>(elements_.size());
    int n = 0;
    for (const CVXDBElement& e : elements_) n += e.Selected != 0;
    return n;
}

CVXDBElement* CVXDataMgr::GetElement(int index)
{
    return index >= 0 && index < GetNumElements() ? &elements_[static_cast<size_t>(index)] : nullptr;
}

const CVXDBElement* CVXDataMgr::GetElement(int index) const
{
    return index >= 0 && index < GetNumElements() ? &elements_[static_cast<size_t>(index)] : nullptr;
}

int CVXDataMgr::GetElementIndex(const char* name) const
{
    for (size_t i = 0; i < elements_.size(); ++i)
        if (sameName(elements_[i].Name, name)) return static_cast<int>(i);
    return -1;
}

bool CVXDataMgr::SelectElement(int index, bool selected)
{
    CVXDBElement* element = GetElement(index);
    if (!element) return false;
    element->Selected = selected ? 1 : 0;
    return true;
}

// ---- phases ----

int CVXDataMgr::GetNumPhases(bool selectedOnly) const
{
    if (!selectedOnly) return static_cast<int>(phases_.size());
    int n = 0;
    for (const CVXDBPhase& p : phases_) n += p.Selected != 0;
    return n;
}

CVXDBPhase* CVXDataMgr::GetPhase(int index)
{
    return index >= 0 && index < GetNumPhases() ? &phases_[static_cast<size_t>(index)] : nullptr;
}

const CVXDBPhase* CVXDataMgr::GetPhase(int index) const
{
    return index >= 0 && index < GetNumPhases() ? &phases_[static_cast<size_t>(index)] : nullptr;
}

int CVXDataMgr::FindDBPhase(const char* name, bool selectedOnly) const
{
    if (!name || !*name) return -1;
    const int length = static_cast<int>(std::strlen(name));
    int prefixCount = 0;
    int prefixIndex = -1;
    for (size_t i = 0; i < phases_.size(); ++i) {
        const CVXDBPhase& p = phases_[i];
        if (selectedOnly && !p.Selected) continue;
        if (sameName(p.Name, name)) return static_cast<int>(i);
        if (static_cast<int>(std::strlen(p.Name)) > length && CompareNoCaseN(p.Name, name, length) == 0) {
            ++prefixCount;
            prefixIndex = static_cast<int>(i);
        }
    }
    return prefixCount == 1 ? prefixIndex : -1;
}

bool CVXDataMgr::SetPhaseSelected(const char* name, bool selected)
{
    for (CVXDBPhase& p : phases_) {
        if (sameName(p.Name, name)) {
            p.Selected = selected ? 1 : 0;
            return true;
        }
    }
    return false;
}

bool CVXDataMgr::IsPhasePossible(const char* name, const char* constituentText, CVXString* reason)
{
    auto refuse = [reason](const QByteArray& why) {
        if (reason) *reason = why.constData();
        return false;
    };
    const int index = FindDBPhase(name, false);
    if (index < 0) return refuse(QByteArray("unknown phase '") + name + "'");
    CVXDBPhase& phase = phases_[static_cast<size_t>(index)];
    const bool ownText = constituentText == nullptr;
    auto answer = [&](bool possible) {
        if (ownText) phase.Possible = possible ? 1 : 0;
        return possible;
    };
    if (ionic_[static_cast<size_t>(index)]) {
        refuse("the ionic two-sublattice liquid model is not supported");
        return answer(false);
    }
    QByteArray text = ownText ? (phase.TextIndex >= 0 && phase.TextIndex < constituentTexts_.size()
                                     ? constituentTexts_[phase.TextIndex]
                                     : QByteArray())
                              : QByteArray(constituentText);
    vx::database::ConstituentLists sublattices;
    QByteArray error;
    if (!vx::database::parseConstituentText(text, sublattices, &error) || sublattices.isEmpty()) {
        refuse("no constituents");
        return answer(false);
    }
    for (qsizetype s = 0; s < sublattices.size(); ++s) {
        bool holdsSelected = false;
        for (const vx::database::Constituent& c : sublattices[s]) {
            const int element = GetElementIndex(c.name.constData());
            if (element < 0) {
                refuse("constituent '" + c.name + "' is no element");
                return answer(false);
            }
            // The vacancy belongs to every system, selected or not.
            holdsSelected = holdsSelected || elements_[static_cast<size_t>(element)].Selected ||
                            sameName(c.name.constData(), "VA");
        }
        if (!holdsSelected) {
            refuse("no selected element on sublattice " + QByteArray::number(s + 1));
            return answer(false);
        }
    }
    if (reason) reason->Empty();
    return answer(true);
}

bool CVXDataMgr::IsElementInSelectedPhase(const char* element) const
{
    for (const CVXDBPhase& phase : phases_) {
        if (!phase.Selected || phase.TextIndex < 0 || phase.TextIndex >= constituentTexts_.size()) continue;
        vx::database::ConstituentLists sublattices;
        if (!vx::database::parseConstituentText(constituentTexts_[phase.TextIndex], sublattices)) continue;
        for (const auto& sublattice : sublattices)
            for (const vx::database::Constituent& c : sublattice)
                if (sameName(c.name.constData(), element)) return true;
    }
    return false;
}

int CVXDataMgr::IsMajorConstituent(int phase, int sublattice, const char* element, const char* text, int mode) const
{
    const CVXDBPhase* record = GetPhase(phase);
    if (!text) {
        if (!record || record->TextIndex < 0 || record->TextIndex >= constituentTexts_.size()) return 0;
        text = constituentTexts_[record->TextIndex].constData();
    }
    vx::database::ConstituentLists sublattices;
    if (!vx::database::parseConstituentText(text, sublattices) || sublattice < 0 || sublattice >= sublattices.size())
        return 0;
    for (const vx::database::Constituent& c : sublattices[sublattice])
        if (sameName(c.name.constData(), element)) return mode == 1 && !c.major ? 0 : 1;
    return 0;
}

double CVXDataMgr::GetAntiFerromagneticFactor(const char* phase) const
{
    for (size_t i = 0; i < phases_.size(); ++i)
        if (sameName(phases_[i].Name, phase)) return antiFerromagnetic_[i];
    return 0.0;
}

int CVXDataMgr::AppendConstituentText(const QByteArray& text)
{
    constituentTexts_ << text;
    return static_cast<int>(constituentTexts_.size() - 1);
}

bool CVXDataMgr::CheckDBReload() const
{
    for (const CVXDBElement& e : elements_)
        if (e.Selected != e.SelectedAtRead) return true;
    for (const CVXDBPhase& p : phases_)
        if (p.Selected != p.SelectedAtRead) return true;
    return false;
}

void CVXDataMgr::RememberSelectionAtRead()
{
    for (CVXDBElement& e : elements_) e.SelectedAtRead = e.Selected;
    for (CVXDBPhase& p : phases_) p.SelectedAtRead = p.Selected;
}

// ---- reference element ----

void CVXDataMgr::SetDefaultReferenceElement(const char* name, int index)
{
    referenceName_ = name ? name : "";
    referenceName_.MakeUpper();
    referenceIndex_ = index;
}

int CVXDataMgr::GetDefaultReferenceElement() const
{
    if (!referenceName_.IsEmpty()) {
        const int chosen = GetElementIndex(referenceName_.GetString());
        if (chosen >= 0) return chosen;
    }
    // Heavier than 18 g/mol: the rule by which the Gibbs system tells a
    // substitutional element from an interstitial one.
    for (size_t i = 0; i < elements_.size(); ++i) {
        const CVXDBElement& e = elements_[i];
        if (e.Selected && e.Mass > 18.0 && !sameName(e.Name, "VA")) return static_cast<int>(i);
    }
    return -1;
}

// ---- functions and parameters ----

TThermFktMgr& CVXDataMgr::GetFunctionManager(int kind) { return *Data(ValidKind(kind) ? kind : Thermodynamic).functions; }

const TThermFktMgr& CVXDataMgr::GetFunctionManager(int kind) const
{
    return *Data(ValidKind(kind) ? kind : Thermodynamic).functions;
}

TThermFktMgr* CVXDataMgr::GetParameterManager(int kind, const char* phase) const
{
    if (!ValidKind(kind)) return nullptr;
    for (const PhaseParameters& p : Data(kind).parameters)
        if (sameName(p.phase.constData(), phase)) return p.functions.get();
    return nullptr;
}

bool CVXDataMgr::RebindProtected(TThermFktMgr& functions) const
{
    bool ok = true;
    for (int i = 0; i < functions.GetSize(); ++i) {
        TThermFkt& f = *functions.At(i);
        if (!f.unbound) continue;
        bool bound = false;
        for (int kind = Thermodynamic; kind <= Physical && !bound; ++kind) {
            const TThermFktMgr* parameters = GetParameterManager(kind, f.Phase().constData());
            const TThermFktMgr* candidates[] = {parameters, Data(kind).functions.get()};
            for (const TThermFktMgr* source : candidates)
                for (int j = 0; source && j < source->GetSize() && !bound; ++j) bound = f.RebindFrom(*source->At(j));
        }
        if (bound) continue;
        ok = false;
        CVXString text;
        text.Format("*** error *** protected function %s is not in the open database", f.NameForm().GetString());
        vx::io::print(vx::io::CalcError, text, vx::io::endl);
    }
    return ok;
}

QList<QByteArray> CVXDataMgr::GetParameterPhases(int kind) const
{
    QList<QByteArray> phases;
    if (ValidKind(kind))
        for (const PhaseParameters& p : Data(kind).parameters) phases << p.phase;
    return phases;
}

TThermFktMgr& CVXDataMgr::ParametersFor(int kind, const QByteArray& phase)
{
    if (TThermFktMgr* existing = GetParameterManager(kind, phase.constData())) return *existing;
    Data(kind).parameters.push_back({phase, std::make_unique<TThermFktMgr>(phase.constData())});
    return *Data(kind).parameters.back().functions;
}

bool CVXDataMgr::AppendParameter(const char* text, int /*flag*/)
{
    pending_.reset();
    const int kind = ValidKind(currentKind_) ? currentKind_ : Thermodynamic;
    QList<QByteArray> physicalTypes;
    for (const CVXPhysicalParameter& p : physical_) physicalTypes << QByteArray(p.Name);
    TThermFkt::ParameterOptions options;
    options.kind = kind;
    options.physicalTypes = &physicalTypes;
    TThermFkt::ParameterParse parsed = TThermFkt::ParseParameter(text ? text : "", options);
    if (parsed.status != TThermFkt::ParameterParse::Parsed) {
        pending_ = std::move(parsed.function);
        return true;
    }
    ParametersFor(kind, parsed.function->Phase()).Add(std::move(parsed.function));
    return false;
}

int CVXDataMgr::ParseFunctionPolynomials(TThermFkt& function, const char* text)
{
    return TThermFkt::ParseFunctionPolynomials(function, text);
}

// ---- physical parameters ----

int CVXDataMgr::GetPhysicalParameterIndex(const char* name) const
{
    for (size_t i = 0; i < physical_.size(); ++i)
        if (sameName(physical_[i].Name, name)) return static_cast<int>(i);
    return -1;
}

// ---- mobility magnetic correction ----

bool CVXDataMgr::GetMagneticAlpha(const char* phase, double& alpha) const
{
    for (const CVXMagneticMobility& m : magneticMobility_) {
        if (sameName(m.Phase.constData(), phase)) {
            alpha = m.Alpha;
            return true;
        }
    }
    return false;
}

double CVXDataMgr::GetMagneticAlpha2(const char* phase, const char* element) const
{
    for (const CVXMagneticMobility& m : magneticMobility_) {
        if (!sameName(m.Phase.constData(), phase)) continue;
        for (const auto& [name, value] : m.Alpha2Of)
            if (sameName(name.constData(), element)) return value;
        return m.Alpha2;
    }
    return 0.0;
}

// ---- networks ----

bool CVXDataMgr::EvaluateNetwork(CVXNetworkSetKind kind, int alias, int element, double T,
                                 std::span<const QByteArray> elements, std::span<const double> fractions,
                                 double& value) const
{
    return networks_.EvaluateNetwork(kind, alias, element, T, elements, fractions, value);
}
