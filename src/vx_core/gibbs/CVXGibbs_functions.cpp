// Access to the thermodynamic functions of the database manager and of the
// phases (listing, editing, enabling, appending), and the user functions of
// a Gibbs system.
#include "gibbs/CVXGibbs.h"

#include "app/CVX_coreApp.h"
#include "phase/CVXPhase.h"

#include "database/CVXDataMgr.h"
#include "database/TThermFkt.h"
#include "database/TThermFktMgr.h"

#include "io/category.h"
#include "io/print.h"

#include "CVXString.h"
#include "kernel_helpers.h"

#include <QByteArray>

#include <exception>
#include <memory>

namespace {

CVXDataMgr& dataManagerOf(const CVXGibbs& gibbs)
{
    return gibbs.DataMgr ? *gibbs.DataMgr : CVX_coreApp::instance().dataMgr;
}

// The function at the index of a known manager; null for anything else, so a
// handle from a host is never followed before it is recognised.
TThermFkt* functionAt(const TThermFktMgr* manager, int index)
{
    if (!CVXGibbs::IsKnownThermFktMgr(manager) || index < 0 || index >= manager->GetSize()) return nullptr;
    return manager->At(index);
}

bool holdsManager(const CVXDataMgr& data, const TThermFktMgr* manager)
{
    for (int kind = CVXDataMgr::Thermodynamic; kind <= CVXDataMgr::Physical; ++kind) {
        if (&data.GetFunctionManager(kind) == manager) return true;
        for (const QByteArray& phase : data.GetParameterPhases(kind))
            if (data.GetParameterManager(kind, phase.constData()) == manager) return true;
    }
    return false;
}

bool holdsManager(const CVXPhase& phase, const TThermFktMgr* manager)
{
    if (phase.ThermFunctions == manager) return true;
    for (int i = 0; i < phase.DiffusionFunctions.GetSize(); ++i)
        if (phase.DiffusionFunctions[i] == manager) return true;
    for (int i = 0; i < phase.PhysicalFunctions.GetSize(); ++i)
        if (phase.PhysicalFunctions[i] == manager) return true;
    return false;
}

// The process-wide text of GetTFM_FunctionData, valid until the next call.
CVXString& listingBuffer()
{
    static CVXString buffer;
    return buffer;
}

// User-function names: a leading "::" moves to the default system.
CVXGibbs& functionSystem(CVXGibbs& asked, const char*& name)
{
    if (name[0] != ':' || name[1] != ':') return asked;
    name += 2;
    return CVX_coreApp::instance().defaultGibbs;
}

// The function object beside the name at the index; null when there is none
// (the two arrays are kept parallel, a short one never reads past its end).
CVXFunction* functionObject(const CVXGibbs& gibbs, int index)
{
    return index >= 0 && index < gibbs.Functions.GetSize() ? gibbs.Functions[index] : nullptr;
}

void reportCaught(const char* where)
{
    CVX_coreApp::instance().ReportError(where);
}

} // namespace

// ---- thermodynamic-function managers ----

bool CVXGibbs::IsKnownThermFktMgr(const TThermFktMgr* manager)
{
    if (!manager) return false;
    if (holdsManager(CVX_coreApp::instance().dataMgr, manager)) return true;
    for (const CVXGibbs* gibbs : LiveSystems()) {
        if (gibbs->DataMgr && holdsManager(*gibbs->DataMgr, manager)) return true;
        for (const CVXPhase* p = gibbs->PhaseList.unchecked(); p; p = p->Next.unchecked())
            if (holdsManager(*p, manager)) return true;
    }
    return false;
}

TThermFktMgr* CVXGibbs::GetThermFktMgrHandle(int type, CVXPhase* phase, int index)
{
    try {
        switch (type) {
        case 1:
        case 2:
        case 3: return &dataManagerOf(*this).GetFunctionManager(type);
        case 10:
        case 11:
        case 12: {
            // A foreign pointer is refused by the check; an empty handle
            // raises "invalid phase" on access.
            const CVXPhaseHandle checked = GetCheckedPhase(phase);
            if (type == 10) return checked->ThermFunctions;
            const myCArray<TThermFktMgr*>& list =
                type == 11 ? checked->DiffusionFunctions : checked->PhysicalFunctions;
            return index >= 0 && index < list.GetSize() ? list[index] : nullptr;
        }
        default: return nullptr;
        }
    } catch (const std::exception&) {
        reportCaught("exception caugth in: CVXGibbs::GetThermFktMgrHandle(int Type, int PhaseHandle)");
        return nullptr;
    }
}

int CVXGibbs::GetTFM_NumFunctions(const TThermFktMgr* manager) const
{
    return IsKnownThermFktMgr(manager) ? manager->GetSize() : -1;
}

const char* CVXGibbs::GetTFM_FunctionData(const TThermFktMgr* manager, int index, int listFlags, CVXPhase** phase)
{
    CVXString& buffer = listingBuffer();
    buffer.Empty();
    const TThermFkt* function = functionAt(manager, index);
    if (!function) return nullptr;
    try {
        function->List(buffer, listFlags);
        if (phase) *phase = function->myPh.unchecked();
        return buffer.GetString();
    } catch (const std::exception&) {
        reportCaught("exception caugth in: GetTFM_FunctionData(int ThermFktHandle, int FuncIndex, int get_flags)");
        return nullptr;
    }
}

bool CVXGibbs::SetTFM_FunctionData(const TThermFktMgr* manager, int index, const char* text, int kind)
{
    TThermFkt* function = functionAt(manager, index);
    if (!function || !text || (kind != 2 && kind != 4)) return false;
    try {
        if (kind == 2) {
            if (CVXDataMgr::ParseFunctionPolynomials(*function, text) == 0) return false;
        } else {
            bool isNumber = false;
            const int on = QByteArray(text).trimmed().toInt(&isNumber);
            if (!isNumber) return false;
            function->disabled = on == 0;
        }
        // The new definition takes effect in the stored values at once.
        function->Evaluate(EffectiveTemperature(), Pressure, 2);
        function->CalcSiteFractionTerm(0, 1);
        return true;
    } catch (const std::exception&) {
        reportCaught("exception caugth in: SetTFM_FunctionData(int ThermFktHandle, int FuncIndex, char * new_data, "
                     "int get_flags)");
        return false;
    }
}

int CVXGibbs::LookupTFM_Function(const TThermFktMgr* manager, const char* name, const char* constituents, int order,
                                 int element) const
{
    if (!IsKnownThermFktMgr(manager) || !name || !constituents) return -1;
    for (int i = 0; i < manager->GetSize(); ++i)
        if (manager->At(i)->Matches(name, constituents, order, element)) return i;
    return -1;
}

int CVXGibbs::AppendTFM_Parameter(const char* text, int type, TThermFkt** out)
{
    if (out) *out = nullptr;
    CVXDataMgr& data = dataManagerOf(*this);
    if (type >= 10 && type <= 12) data.SetCurrentKind(type - 9);
    if (!data.AppendParameter(text, type)) return 1;
    vx::io::print(vx::io::Message, "error appending function '", text ? text : "", "'", vx::io::endl);
    // A half-built parameter belongs to the database manager alone (no phase
    // list holds it yet), so forgetting it there releases it.
    data.RemovePendingFunction();
    return 0;
}

// ---- user functions ----

int CVXGibbs::GetFunctionIndex(const char* name) const
{
    if (!name) return -1;
    for (int i = 0; i < FunctionNames.GetSize(); ++i)
        if (CompareNoCase(FunctionNames[i].GetString(), name) == 0) return i;
    return -1;
}

int CVXGibbs::GetFunctionDataIndex(int index, const char*& name, const char*& expression) const
{
    if (index < 0 || index >= FunctionNames.GetSize()) {
        vx::io::print(vx::io::Message, "Index out of bounds", vx::io::endl);
        return 0;
    }
    name = FunctionNames[index].GetString();
    const CVXFunction* function = functionObject(*this, index);
    expression = function ? function->GetFuncDesc() : nullptr;
    return 1;
}

int CVXGibbs::GetFunctionData(const char* name, const char*& expression)
{
    if (!name) return 0;
    CVXGibbs& gibbs = functionSystem(*this, name);
    const int index = gibbs.GetFunctionIndex(name);
    if (index < 0) return 0;
    const CVXFunction* function = functionObject(gibbs, index);
    expression = function ? function->GetFuncDesc() : nullptr;
    return function ? 1 : 0;
}

int CVXGibbs::GetFunctionValue(int index, double& value)
{
    if (index < 0 || index >= FunctionNames.GetSize()) {
        vx::io::print(vx::io::Message, "invalid index for user function", vx::io::endl);
        return 0;
    }
    value = 0.0;
    CVXFunction* function = functionObject(*this, index);
    if (!function || !function->IsParsed(true)) return 0;
    value = function->GetCurrentValue();
    return 1;
}

int CVXGibbs::RenameFunction(const char* oldName, const char* newName)
{
    const int index = GetFunctionIndex(oldName);
    if (index < 0) {
        vx::io::print(vx::io::Message, "Could not identify function '", oldName ? oldName : "", "'", vx::io::endl);
        return 0;
    }
    if (!newName || !*newName) return 0;
    FunctionNames[index] = newName;
    emit functionNamesChanged();
    return 1;
}

int CVXGibbs::CreateNewFunction(const char* name, const char* expression)
{
    if (!name || !*name) return -1;
    if (GetFunctionIndex(name) >= 0) {
        vx::io::print(vx::io::Message, "Function '", name, "' already existing. Choose another name.", vx::io::endl);
        return -1;
    }
    auto function = std::make_unique<CVXFunction>();
    if (!function->SetFuncDesc(expression, this, false, true)) return -1;
    const int index = FunctionNames.GetSize();
    FunctionNames.SetAtGrow(index, CVXString(name));
    Functions.SetAtGrow(index, function.release());
    emit functionNamesChanged();
    return index;
}

int CVXGibbs::SetFunctionData(const char* name, const char* expression)
{
    if (!name) return -1;
    CVXGibbs& gibbs = functionSystem(*this, name);
    const int index = gibbs.GetFunctionIndex(name);
    if (index < 0) {
        if (gibbs.GetVariableIndex(name) >= 0 || gibbs.GetStringVariableIndex(name) >= 0) return -1;
        return gibbs.CreateNewFunction(name, expression);
    }
    if (!expression) return -1;
    gibbs.FunctionNames[index] = name;
    if (!functionObject(gibbs, index)) gibbs.Functions.SetAtGrow(index, new CVXFunction);
    return gibbs.Functions[index]->SetFuncDesc(expression, &gibbs, false, true) ? 1 : -1;
}

int CVXGibbs::RemoveFunction(const char* name)
{
    if (!name) return 0;
    CVXGibbs& gibbs = functionSystem(*this, name);
    const int index = gibbs.GetFunctionIndex(name);
    if (index < 0) {
        vx::io::print(vx::io::Message, "Could not identify function '", name, "'", vx::io::endl);
        return 0;
    }
    delete functionObject(gibbs, index);
    gibbs.Functions.RemoveAt(index);
    gibbs.FunctionNames.RemoveAt(index);
    emit gibbs.functionNamesChanged();
    return 1;
}
