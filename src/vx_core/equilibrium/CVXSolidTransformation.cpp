// Solid transformations: the record, its listing text and stream record, the
// check, the laws that move amounts between two solid phases and the
// equilibrium with the Equi phase; the Gibbs system's list operations.
#include "equilibrium/CVXSolidTransformation.h"

#include "expr/CVXGlobalTable.h"
#include "gibbs/CVXGibbs.h"
#include "gibbs/for_each_phase.h"
#include "phase/CVXPhase.h"

#include "io/category.h"
#include "io/print.h"

#include "ChunkedDataStream.h"
#include "kernel_helpers.h"

#include <QDataStream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kOutOfRun = CVXPhase::FlagSuspended | CVXPhase::FlagDormant | CVXPhase::FlagFixed;
// The row of the system's state rows that a transformation's equilibrium
// falls back to.
constexpr int kTransformationStateRow = 5;
constexpr int kQuietOutput = 0x10000;
// Transformed share of the From phase above which the transformation counts as
// complete, in percent.
constexpr double kCompleteProgress = 99.5;

QString trackerName() { return QStringLiteral("solid transformation"); }

CVXString phaseName(const common::null::Tracker<CVXPhase>& phase, const char* none)
{
    CVXPhase* const p = phase.unchecked();
    return CVXString(p ? p->GetName(0).toLatin1().constData() : none);
}

void printLine(const char* text) { vx::io::print(vx::io::Message, text, vx::io::endl); }

bool has(const CVXPhase& p, std::uint32_t bits) { return (p.flags & bits) != 0; }

template <class T>
void readField(ChunkedDataStream& stream, T& value)
{
    ChunkedDataStream::SkipUnknownChunks(stream.version, *stream.stream);
    *stream.stream >> value;
}

// The value that a composition constraint of the kind holds at the phase's
// present state: mole fraction (1), weight percent (2) or u-fraction (3).
// Fixing a phase at these values keeps its composition where it is.
double constraintValue(const CVXPhase& p, int element, int kind)
{
    switch (kind) {
    case 2: return 100.0 * p.GetWeightFraction(element);
    case 3: return p.GetUFraction(element);
    default: return p.x[element];
    }
}

void setPhase(common::null::Tracker<CVXPhase>& tracker, CVXGibbs& gibbs, const char* name)
{
    if (!name) return;
    tracker = gibbs.GetPhaseHandleByName(name, true).unchecked();
}

// The "_TS" phase that collects what the Equi phase's parent formed; none
// when the Equi phase has no parent or no such phase exists.
CVXPhase* transformationSolidPhase(CVXGibbs& gibbs, CVXPhase* equi)
{
    CVXPhase* const parent = equi ? equi->Parent.unchecked() : nullptr;
    if (!parent) return nullptr;
    const QByteArray name = (parent->GetName(0) + QStringLiteral("_TS")).toLatin1();
    return gibbs.GetPhaseHandleByName(name.constData(), true).unchecked();
}

} // namespace

CVXSolidTransformation::CVXSolidTransformation(CVXGibbs* gibbs)
    : Gibbs(gibbs)
    , FromPhase(&trackerName)
    , ToPhase(&trackerName)
    , EquiPhase(&trackerName)
{
}

double CVXSolidTransformation::GetTemperature() const { return Gibbs->EffectiveTemperature(); }

bool CVXSolidTransformation::IsInTemperatureRange() const
{
    const double T = GetTemperature();
    return !(T < LowerTemperature) && !(T > UpperTemperature);
}

const char* CVXSolidTransformation::GetOptionDescription() const
{
    static CVXString text;
    text = "name: ";
    text += Name;
    text += Active ? "\nstatus: *** active ***\n" : "\nstatus: *** inactive ***\n";
    static const char* const kTypeTexts[] = {"constrained equilibrium", "full equilibrium", "manual ratio",
                                             "Avrami-type", "Koistinen-Marburger-type"};
    text += "type: ";
    if (Type < ConstrainedEquilibrium || Type > KoistinenMarburgerType) {
        text += "*** unknown ***\n";
        return text.GetString();
    }
    text += kTypeTexts[Type - 1];
    text += "\n";
    constexpr const char* kUndefined = "*** undefined ***";
    text.AppendFormat("Transform from: %s\n", phaseName(FromPhase, kUndefined).GetString());
    text.AppendFormat("to            : %s\n", phaseName(ToPhase, kUndefined).GetString());
    if (!IsRatioLaw()) text.AppendFormat("Equilib from  : %s\n", phaseName(EquiPhase, kUndefined).GetString());
    text.AppendFormat("set only phase fraction: %s\n", SetOnlyPhaseFraction ? "yes" : "no");
    if (UpperTemperature == LowerTemperature) {
        text += "temperatures: *** no T range defined ***\n";
        return text.GetString();
    }
    const double offset = TemperatureInCelsius ? 273.15 : 0.0;
    text.AppendFormat("Start temperature: %g\n", UpperTemperature - offset);
    text.AppendFormat("Stop temperature:  %g\n", LowerTemperature - offset);
    text.AppendFormat("   in Celsius: %s\n", TemperatureInCelsius ? "yes" : "no");
    if (IsRatioLaw()) text.AppendFormat("maximum phase fraction: %g\n", MaxPhaseFraction);
    if (Type == ManualRatio) {
        const bool valid = TableIndex >= 0 && TableIndex < Gibbs->GlobalTables.GetSize() && Gibbs->GlobalTables[TableIndex];
        text.AppendFormat("manual ratio from table: %s\n",
                     valid ? Gibbs->GlobalTables[TableIndex]->GetName().GetString() : kUndefined);
    } else if (Type == KoistinenMarburgerType) {
        text.AppendFormat("Koistinen-Marburger-coefficient n:    %g\n", KoistinenMarburgerCoefficient);
    } else if (Type == AvramiType) {
        text.AppendFormat("Avrami-coefficient k: %g\n", AvramiK);
        text.AppendFormat("Avrami-exponent n:    %g\n", AvramiN);
    }
    return text.GetString();
}

bool CVXSolidTransformation::Write(ChunkedDataStream& stream) const
{
    QDataStream& out = *stream.stream;
    out << static_cast<qint32>(Type) << static_cast<qint32>(Active);
    Name.Write(stream);
    for (const auto* phase : {&FromPhase, &ToPhase, &EquiPhase}) phaseName(*phase, "").Write(stream);
    out << UpperTemperature << LowerTemperature << static_cast<qint32>(TemperatureInCelsius) << MaxPhaseFraction
        << AvramiK << AvramiN << KoistinenMarburgerCoefficient << static_cast<qint32>(TableIndex);
    // Continuation marks: a reader stops at the first 0, so records written
    // before a field existed end early and keep that field's default.
    out << qint32(1) << SetOnlyPhaseFraction << qint32(0);
    return true;
}

bool CVXSolidTransformation::Read(ChunkedDataStream& stream)
{
    qint32 type = 0, active = 0, inCelsius = 0, table = 0;
    readField(stream, type);
    readField(stream, active);
    Type = type;
    Active = active;
    Name.Read(stream);
    for (auto* phase : {&FromPhase, &ToPhase, &EquiPhase}) {
        CVXString name;
        name.Read(stream);
        if (!name.IsEmpty()) *phase = Gibbs->GetPhaseHandleByName(name.GetString(), true).unchecked();
    }
    readField(stream, UpperTemperature);
    readField(stream, LowerTemperature);
    readField(stream, inCelsius);
    TemperatureInCelsius = inCelsius;
    readField(stream, MaxPhaseFraction);
    readField(stream, AvramiK);
    readField(stream, AvramiN);
    readField(stream, KoistinenMarburgerCoefficient);
    readField(stream, table);
    TableIndex = table;
    qint32 mark = 0;
    readField(stream, mark);
    if (mark == 0) return true;
    readField(stream, SetOnlyPhaseFraction);
    readField(stream, mark);
    if (mark != 0) {
        qint32 unknown = 0;
        readField(stream, unknown);
    }
    return true;
}

bool CVXSolidTransformation::Check() const
{
    const auto fail = [](const char* text) {
        printLine(text);
        return false;
    };
    CVXPhase* const from = FromPhase.unchecked();
    CVXPhase* const to = ToPhase.unchecked();
    CVXPhase* const equi = EquiPhase.unchecked();
    const bool law = IsRatioLaw();
    if (!from && !law) return fail("Could not find object for 'FromPhase'");
    if (!to) return fail("Could not find object for 'ToPhase'");
    if (!equi && !law) return fail("Could not find object for 'EquiPhase'");
    if (from && has(*from, CVXPhase::FlagSuspended)) return fail("*ERROR* 'FromPhase' is suspended");
    if (has(*to, CVXPhase::FlagSuspended)) return fail("*ERROR* 'ToPhase' is suspended");
    if (!law) {
        if (has(*equi, CVXPhase::FlagSuspended)) return fail("*ERROR* 'EquiPhase' is suspended");
        if (from && from->Kind != CVXPhase::KindS)
            return fail("*ERROR* 'FromPhase' has invalid 'IsFixedSolidPhase' status");
        if (to->Kind != CVXPhase::KindS) return fail("*ERROR* 'ToPhase' has invalid 'IsFixedSolidPhase' status");
        if (equi->Kind != CVXPhase::KindT) return fail("*ERROR* 'EquiPhase' has invalid 'IsFixedSolidPhase' status");
        // The equilibrium hands what the Equi phase formed to this phase.
        if (!transformationSolidPhase(*Gibbs, equi))
            return fail("*ERROR* no transformation solid phase for 'EquiPhase'");
    }
    if (LowerTemperature >= UpperTemperature) return fail("*ERROR* invalid temperature in data arrays");
    return true;
}

double CVXSolidTransformation::GetManualRatio(double T) const
{
    if (TableIndex < 0 || TableIndex >= Gibbs->GlobalTables.GetSize() || !Gibbs->GlobalTables[TableIndex]) return 1.0;
    const double r = Gibbs->GlobalTables[TableIndex]->GetValueAt(TemperatureInCelsius ? T - 273.15 : T);
    return 1.0 - std::clamp(r, 0.0, 1.0);
}

int CVXSolidTransformation::ApplyStep()
{
    if (!Check()) {
        CVXString text;
        text.Format("Error reported by SolidTransformation object '%s'", Name.GetString());
        printLine(text.GetString());
        return 0;
    }
    if (!IsInTemperatureRange()) return 1;
    if (!IsRatioLaw() || !FromPhase.unchecked()) return RunEquilibriumTransformation(Type);

    CVXPhase& from = *FromPhase;
    CVXPhase& to = *ToPhase;
    const double fF = from.f;
    const double fT = to.f;
    const double T = GetTemperature();
    double f = 0.0; // the From phase's target share
    switch (Type) {
    case ManualRatio: f = GetManualRatio(T); break;
    case AvramiType:
        f = 1.0 - std::exp(-AvramiK * std::pow(std::fabs((T - LowerTemperature) / (UpperTemperature - LowerTemperature)),
                                                AvramiN));
        break;
    case KoistinenMarburgerType: f = std::exp(-KoistinenMarburgerCoefficient * (UpperTemperature - T)); break;
    default: break;
    }
    if (fF <= 0.0) return 1;
    // A transformation never runs backwards: nothing moves unless the From
    // phase holds more than its target share.
    const double df = (fF + fT) * f - fF;
    if (df >= 0.0) return 1;
    CVXString text;
    text.Format("### %s ###: setting Transformation ratio %0.4g (df = %g)\n", Name.GetString(), f, df);
    vx::io::print(vx::io::Message, text.GetString());
    LastTransferredAmount = df;
    return TransferAmount(df);
}

int CVXSolidTransformation::TransferAmount(double x)
{
    CVXPhase& from = *FromPhase;
    CVXPhase& to = *ToPhase;
    const double fF = from.f;
    const double fT = to.f;
    const int n = std::min({Gibbs->GetNumElements(), from.x.GetSize(), to.x.GetSize()});
    // Mass balance of adding -x of From-phase material to the To phase.
    std::vector<double> composition(static_cast<size_t>(Gibbs->GetNumElements()), 0.0);
    for (int i = 0; i < n; ++i)
        composition[i] = (from.x[i] * fF + to.x[i] * fT - from.x[i] * (fF + x)) / (fT - x);
    from.f = fF + x;
    to.f = std::min(fT - x, 1.0);
    if (SetOnlyPhaseFraction) return 1;
    return to.SolveAtComposition(composition.data(), kQuietOutput, false) <= 0 ? 1 : 0;
}

int CVXSolidTransformation::RunEquilibriumTransformation(int mode)
{
    CVXGibbs& g = *Gibbs;
    CVXPhase* const from = FromPhase.unchecked();
    CVXPhase& to = *ToPhase;
    if (from && (from->f <= 1e-6 || to.f <= 0.0)) return 1;

    const std::int32_t sumSwitch = g.RefPhaseAmountFromBalance;
    g.RefPhaseAmountFromBalance = 1;
    g.StoreStateRow(kTransformationStateRow);

    std::vector<std::uint32_t> statuses;
    std::vector<CVXPhase*> heldPhases;
    CVXPhase* const equi = EquiPhase.unchecked();
    CVXPhase* solid = nullptr;
    const char* label = "";
    if (from) {
        forEachPhase(g, [&](CVXPhase& p) {
            statuses.push_back(p.flags);
            if (has(p, CVXPhase::FlagActive) && !has(p, kOutOfRun)) {
                // The phases of the outer equilibrium keep their amounts and
                // compositions while the From phase transforms.
                p.flags |= CVXPhase::FlagFixed;
                const int n = std::min(p.IsFixedElementType.GetSize(), from->IsFixedElementType.GetSize());
                for (int i = 0; i < n; ++i) {
                    p.IsFixedElementType[i] = from->IsFixedElementType[i];
                    if (i < p.Fixed_X.GetSize() && i < p.x.GetSize())
                        p.Fixed_X[i] = constraintValue(p, i, p.IsFixedElementType[i]);
                }
                heldPhases.push_back(&p);
            } else {
                p.flags = (p.flags & ~CVXPhase::FlagFixed) | CVXPhase::FlagDormant;
            }
        });
        for (CVXPhase* p : {from, equi})
            p->flags = (p->flags & ~kOutOfRun) | CVXPhase::FlagActive;
        if (mode == ConstrainedEquilibrium) {
            equi->IsFixedElementType.Copy(from->IsFixedElementType);
            equi->Fixed_X.Copy(from->Fixed_X);
            label = "constraint";
        } else {
            for (CVXPhase* p : {equi, from})
                for (int i = 0; i < p->IsFixedElementType.GetSize(); ++i) p->IsFixedElementType[i] = 0;
            label = "full";
        }
        solid = transformationSolidPhase(g, equi);
    } else {
        to.flags |= CVXPhase::FlagFixed;
        const double T = GetTemperature();
        to.f = (1.0 - std::exp(-AvramiK * std::pow(std::fabs((T - UpperTemperature) / (UpperTemperature - LowerTemperature)),
                                                    AvramiN))) *
               MaxPhaseFraction;
    }

    // The inner equilibrium runs on the calling thread and leaves the outer
    // run's stop request and running flag alone.
    const int result = g.RunEquilibrium(kQuietOutput);
    CVXString message;
    if (result >= 1) {
        g.LoadStateRow(kTransformationStateRow);
    } else if (from) {
        const double fE = equi->f;
        if (fE > 0.0) {
            LastTransferredAmount = -fE;
            const double fTS = solid->f;
            const double progress = (fTS + fE) / (fTS + fE + from->f) * 100.0;
            solid->TakeOverParentAmount();
            message.Format("### %s ###: %s equilibrium transformation: progress = %.2g%%\n", Name.GetString(), label,
                           progress);
            if (progress > kCompleteProgress) {
                to.f += from->f;
                from->f = 0.0;
                message += "\n********************************************************************\n"
                           "transformation process completed. parent phase fraction set to zero.\n"
                           "********************************************************************\n";
            }
        } else {
            message.Format("### %s ###: %s equilibrium transformation: delta_f <= 0, no action\n", Name.GetString(),
                           label);
            g.LoadStateRow(kTransformationStateRow);
        }
    } else {
        message.Format("### %s ###: %s equilibrium transformation: f = %.2g\n", Name.GetString(), label, to.f);
    }
    if (!message.IsEmpty()) vx::io::print(vx::io::Message, message.GetString());

    // Success or not, the outer calculation goes on with the equation set it
    // had before.
    if (from) {
        size_t k = 0;
        forEachPhase(g, [&](CVXPhase& p) {
            if (k < statuses.size()) p.flags = statuses[k++];
        });
    }
    for (CVXPhase* p : heldPhases) {
        p->flags &= ~CVXPhase::FlagFixed;
        for (int i = 0; i < p->IsFixedElementType.GetSize(); ++i) p->IsFixedElementType[i] = 0;
    }
    g.RefPhaseAmountFromBalance = sumSwitch;
    g.SetupEquilibriumVariables();
    if (result >= 1) {
        vx::io::print(vx::io::CalcError,
                      "*** Error *** performing constrained equilibrium solid-solid transformation. Operation cancelled",
                      vx::io::endl);
        return 0;
    }
    return 1;
}

bool ApplyActiveTransformations(CVXGibbs& gibbs)
{
    for (int i = 0; i < gibbs.Transformations.GetSize(); ++i) {
        CVXSolidTransformation* const t = gibbs.Transformations[i];
        if (t && t->Active && !t->ApplyStep()) return false;
    }
    return true;
}

double PullOntoTransformationTemperature(const CVXGibbs& gibbs, double next, double from)
{
    const auto between = [&](double T) { return (T > next && T < from) || (T < next && T > from); };
    for (int i = 0; i < gibbs.Transformations.GetSize(); ++i) {
        const CVXSolidTransformation* const t = gibbs.Transformations[i];
        if (!t || !t->Active) continue;
        const double high = std::max(t->UpperTemperature, t->LowerTemperature);
        const double low = std::min(t->UpperTemperature, t->LowerTemperature);
        if (between(high))
            next = high;
        else if (between(low))
            next = low;
    }
    return next;
}

// ======== the system's list of transformations ========

CVXSolidTransformation* CVXGibbs::CreateTransformation(const char* name)
{
    if (!name || !*name || FindTransformation(name)) return nullptr;
    auto* record = new CVXSolidTransformation(this);
    record->Name = name;
    Transformations.InsertAt(Transformations.GetSize(), record);
    return record;
}

CVXSolidTransformation* CVXGibbs::FindTransformation(const char* name) const
{
    if (!name) return nullptr;
    for (int i = 0; i < Transformations.GetSize(); ++i)
        if (Transformations[i] && CompareNoCase(Transformations[i]->Name.GetString(), name) == 0)
            return Transformations[i];
    return nullptr;
}

int CVXGibbs::DeleteTransformation(CVXSolidTransformation* record)
{
    for (int i = 0; i < Transformations.GetSize(); ++i) {
        if (Transformations[i] != record) continue;
        Transformations.RemoveAt(i, 1);
        delete record;
        return 1;
    }
    return 0;
}

int CVXGibbs::SetTransformationParameters(CVXSolidTransformation* record, int type, int active, const char* fromPhase,
                                          const char* toPhase, const char* equiPhase, bool setOnlyPhaseFraction,
                                          double upperTemperature, double lowerTemperature, int inCelsius,
                                          double avramiK, double avramiN, double koistinenMarburger,
                                          double maxPhaseFraction, int tableIndex)
{
    CVXSolidTransformation& t = *record;
    t.Type = type;
    t.Active = active;
    setPhase(t.FromPhase, *this, fromPhase);
    setPhase(t.ToPhase, *this, toPhase);
    setPhase(t.EquiPhase, *this, equiPhase);
    t.SetOnlyPhaseFraction = setOnlyPhaseFraction;
    t.UpperTemperature = upperTemperature;
    t.LowerTemperature = lowerTemperature;
    t.TemperatureInCelsius = inCelsius;
    t.AvramiK = avramiK;
    t.AvramiN = avramiN;
    t.KoistinenMarburgerCoefficient = koistinenMarburger;
    t.MaxPhaseFraction = maxPhaseFraction;
    t.TableIndex = tableIndex;
    return 1;
}

int CVXGibbs::GetTransformationParameters(const CVXSolidTransformation* record, int& type, int& active,
                                          CVXString& fromPhase, CVXString& toPhase, CVXString& equiPhase,
                                          bool& setOnlyPhaseFraction, double& upperTemperature,
                                          double& lowerTemperature, int& inCelsius, double& avramiK, double& avramiN,
                                          double& koistinenMarburger, double& maxPhaseFraction, int& tableIndex) const
{
    const CVXSolidTransformation& t = *record;
    type = t.Type;
    active = t.Active;
    fromPhase = phaseName(t.FromPhase, "");
    toPhase = phaseName(t.ToPhase, "");
    equiPhase = phaseName(t.EquiPhase, "");
    setOnlyPhaseFraction = t.SetOnlyPhaseFraction;
    upperTemperature = t.UpperTemperature;
    lowerTemperature = t.LowerTemperature;
    inCelsius = t.TemperatureInCelsius;
    avramiK = t.AvramiK;
    avramiN = t.AvramiN;
    koistinenMarburger = t.KoistinenMarburgerCoefficient;
    maxPhaseFraction = t.MaxPhaseFraction;
    tableIndex = t.TableIndex;
    return 1;
}
