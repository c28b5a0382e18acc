// What the expression engine and the exported interface ask of a Gibbs
// system: the check of raw phase handles, user variables by name, valuing
// calculation variables and expressions, and the name look-ups of the
// evaluation context.
#include "gibbs/CVXGibbs.h"

#include "app/CVXNode.h"
#include "app/CVXNodeGroup.h"
#include "app/CVX_coreApp.h"
#include "phase/CVXPhase.h"
#include "precipitation/CVXPrecipitationDomain.h"

#include "expr/CVXGlobalArray.h"
#include "expr/CVXGlobalTable.h"
#include "expr/CVXParseVariable.h"
#include "expr/evaluate_text.h"

#include "kernel_helpers.h"

namespace {

// Index kinds that ResolveIndex answers.
constexpr int kFirstElementKind = 20;
constexpr int kLastElementKind = 25;
constexpr int kDomainKind = 15;
constexpr int kDomainKindAlt = 17;
constexpr int kBufferKind = 100;
constexpr int kTableKind = 101;
constexpr int kArrayKind = 102;

template <class Named>
int indexByName(const myCArray<Named*>& list, const char* name)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] && CompareNoCase(list[i]->GetName().GetString(), name) == 0) return i;
    return -1;
}

} // namespace

// ---- phase handles ----

CVXPhaseHandle CVXGibbs::GetCheckedPhase(CVXPhase* phase)
{
    if (!phase) return {};
    // Only addresses are compared until the phase is known to be alive, so a
    // stale or foreign pointer is never read.
    for (const CVXGibbs* gibbs : LiveSystems()) {
        for (CVXPhase* p = gibbs->PhaseList.unchecked(); p; p = p->Next.unchecked()) {
            if (p != phase) continue;
            if (p->IsValid()) return CVXPhaseHandle(p);
            CVX_coreApp::instance().ReportError("VIRiveva exception: Invalid phase handle");
            return {};
        }
    }
    CVX_coreApp::instance().ReportError("VIRiveva exception: Invalid phase handle");
    return {};
}

// ---- user variables ----

int CVXGibbs::GetVariableIndex(const char* name) const
{
    if (!name) return -1;
    for (int i = 0; i < Variables.size(); ++i)
        if (CompareNoCase(Variables[i].name.constData(), name) == 0) return i;
    return -1;
}

int CVXGibbs::GetVariableValue(const char* name, double& value)
{
    if (!name) return 0;
    CVXGibbs& gibbs = SystemForName(name);
    const int index = gibbs.GetVariableIndex(name);
    if (index < 0) return 0;
    const std::optional<double> v = gibbs.Variables[index].GetValue();
    if (!v) return 0;
    value = *v;
    return 1;
}

int CVXGibbs::SetVariableValue(const char* name, double value, bool registered)
{
    if (!name) return 0;
    CVXGibbs& gibbs = SystemForName(name);
    // Only the system itself registers its own variables.
    if (&gibbs != this) registered = false;
    const int index = gibbs.GetVariableIndex(name);
    if (index >= 0) return gibbs.Variables[index].SetValue(value) ? 1 : 0;
    if (!*name || gibbs.GetFunctionIndex(name) >= 0 || gibbs.GetStringVariableIndex(name) >= 0) return 0;
    CVXGibbsVariable variable;
    variable.name = name;
    variable.registered = registered;
    variable.values.insert(0, value);
    gibbs.Variables.append(variable);
    emit gibbs.variablesChanged();
    return 1;
}

// ---- calculation variables ----

int CVXGibbs::GetCalcVariable(const char* text, double& value, bool namesOnly, bool quiet, int node, int /*phase*/)
{
    // Nodes keep systems of their own; an explicit node index is valued by the
    // node manager, so here only the system asked counts.
    if (node >= 0) return 0;
    // The phase or buffer index serves rows valued per buffer line; no row of
    // the system reads it yet.
    return core::expr::EvaluateText(this, text, value, namesOnly, quiet) ? 1 : 0;
}

int CVXGibbs::GetParsedCalcVariable(CVXParseVariable& descriptor, double& value, bool namesOnly, bool quiet)
{
    if (namesOnly && descriptor.ExpressionCode == CVXParseVariableFields::kExpressionMarker) return 0;
    return descriptor.GetValueOn(this, {}, quiet, value) ? 1 : 0;
}

// ---- evaluation context ----

bool CVXGibbs::UserVariable(const char* name, double& value)
{
    const int index = GetVariableIndex(name);
    if (index < 0) return false;
    const std::optional<double> v = Variables[index].GetValue();
    if (!v) return false;
    value = *v;
    return true;
}

CVXFunction* CVXGibbs::UserFunction(const char* name)
{
    const int index = GetFunctionIndex(name);
    return index >= 0 && index < Functions.GetSize() ? Functions[index] : nullptr;
}

CVXPhase* CVXGibbs::ResolvePhase(const char* name)
{
    return name ? GetPhaseHandleByName(name, true).unchecked() : nullptr;
}

int CVXGibbs::ResolveIndex(int kind, const char* text)
{
    if (!text) return -1;
    if (kind >= kFirstElementKind && kind <= kLastElementKind) return GetElementIndex(text);
    switch (kind) {
    case kDomainKind:
    case kDomainKindAlt: return GetPrecipitationDomainIndex(text);
    case kBufferKind: return GetBufferHandle(text, true);
    case kTableKind: return indexByName(GlobalTables, text);
    case kArrayKind: return indexByName(GlobalArrays, text);
    default: return -1;
    }
}

QString CVXGibbs::Label() const
{
    if (!Node) return QStringLiteral("<<default>>");
    return QStringLiteral("node group: %1 / node: %2")
        .arg(QString::fromLatin1(Node->group->name.GetString()), QString::fromLatin1(Node->name.GetString()));
}
