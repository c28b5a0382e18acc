// The exports of the elements, the bulk values of calculation variables and
// the composition of the current Gibbs system: totals, composition controls,
// composition tables and composition files.
#include "api/export_guard.h"
#include "api/phase_argument.h"
#include "api/vx_core.h"
#include "expr/CVXCalcVariableCatalogue.h"
#include "expr/CVXParseVariable.h"
#include "app/CVX_coreApp.h"
#include "gibbs/CVXGibbs.h"
#include "app/CVXNode.h"
#include "io/category.h"
#include "io/print.h"
#include "phase/CVXPhase.h"

#include "kernel_helpers.h"

#include <QByteArray>

namespace {

using vx::api::guardedExport;

CVXGibbs& current() { return *CVX_coreApp::instance().currentGibbs; }

} // namespace

// ---- elements ----

int VXC_GetNumElements()
{
    return current().GetNumElements();
}

const char* VXC_GetElement(int index)
{
    CVXGibbs& g = current();
    return g.IsValidElementIndex(index) ? g.Elements[index].Name : nullptr;
}

int VXC_GetElementIndex(const char* name)
{
    return guardedExport("VXC_GetElementIndex", -1, [&] { return name ? current().GetElementIndex(name) : -1; });
}

int VXC_GetReferenceElementIndex()
{
    return current().ReferenceElement;
}

int VXC_SetReferenceElement(int index)
{
    return guardedExport("VXC_SetReferenceElement", 0, [&] {
        CVXGibbs& g = current();
        if (!g.IsValidElementIndex(index)) return 0;
        g.SetReferenceElement(index);
        return 1;
    });
}

int VXC_GetVacancyIndex()
{
    return current().VacancyIndex;
}

bool VXC_IsSubstitutionalElement(int index)
{
    CVXGibbs& g = current();
    return g.IsValidElementIndex(index) && g.IsSubstitutionalElement(index);
}

bool VXC_IsElementStochiometric(void* phase, int index)
{
    return guardedExport("VXC_IsElementStochiometric", false, [&] {
        CVXPhase* p = vx::api::plainPhase(phase);
        if (!p) return false;
        const CVXGibbs& g = current();
        bool found = false;
        for (int s = 0; s < g.GetNumOfSublattices(p); ++s) {
            const int constituents = g.GetNumOfElementsOnSublattice(p, s);
            for (int position = 0; position < constituents; ++position) {
                if (g.GetElementIndexOnSiteFractionPos(p, s, position) != index) continue;
                if (constituents != 1) return false;
                found = true;
            }
        }
        return found;
    });
}

// ---- calculation variables ----

double VXC_GetVXVariable(const char* name)
{
    return vx::api::guardedExport("VXC_GetVXVariable", 0.0, [&] {
        double value = 0.0;
        if (!name || current().GetCalcVariable(name, value, false, false) != 1) return 0.0;
        return value;
    });
}

bool VXC_GetCalcVariableHelpText(const char* name, const char** description, const char** unit)
{
    return guardedExport("VXC_GetCalcVariableHelpText", false, [&] {
        const QByteArray upper = QByteArray(name ? name : "").toUpper();
        if (const auto* record = CVXCalcVariableCatalogue::instance().FindByName(upper.constData())) {
            if (description) *description = record->description;
            // The catalogue knows only which rows are temperatures.
            if (unit) *unit = record->unit == CVXCalcVariableCatalogue::UnitTemperature ? "K" : "*none*";
            return true;
        }
        const CVXDataMgr& data = CVX_coreApp::instance().dataMgr;
        for (int i = 0; i < data.GetNumPhysicalParameters(); ++i) {
            const QByteArray parameter(data.GetPhysicalParameter(i).Name);
            if (CompareNoCase(upper.constData(), parameter.constData()) == 0 ||
                CompareNoCase(upper.constData(), (parameter + "P").constData()) == 0) {
                if (description) *description = "physical parameter\nfor description check physical database";
                return true;
            }
        }
        if (description) *description = "no help text available";
        if (unit) *unit = "*none*";
        return false;
    });
}

int VXC_GetCalcVariableFromNodeHandle(void* node, const char* name, double* value)
{
    return guardedExport("VXC_GetCalcVariableFromNodeHandle", 0, [&] {
        double found = 0.0;
        const int ok = CVX_coreApp::instance().nodeMgr.GetCalcVariableFromNode(static_cast<CVXNode*>(node), name, found);
        if (ok && value) *value = found;
        return ok;
    });
}

int VXC_GetParsedCalcVarFromNodeHandle(void* node, void* parsedVariable, double* value)
{
    return guardedExport("VXC_GetParsedCalcVarFromNodeHandle", 0, [&] {
        if (!parsedVariable) return 0;
        double found = 0.0;
        const int ok = CVX_coreApp::instance().nodeMgr.GetParsedCalcVariableFromNode(
            static_cast<CVXNode*>(node), *static_cast<CVXParseVariable*>(parsedVariable), found);
        if (ok && value) *value = found;
        return ok;
    });
}

bool VXC_GetBufferVariables(const char** variables, double** columns, int count, int buffer)
{
    return guardedExport("VXC_GetBufferVariables", false, [&] {
        if (!variables || !columns || count < 0) return false;
        return current().GetBufferVariables(variables, columns, count, buffer);
    });
}

bool VXC_GetParticleArrayVariables(const char** variables, double** columns, int count)
{
    return guardedExport("VXC_GetParticleArrayVariables", false, [&] {
        if (!variables || !columns || count < 0) return false;
        return current().GetParticleArrayVariables(variables, columns, count);
    });
}

bool VXC_GetGrainArrayVariables(const char** variables, double** columns, int count)
{
    return guardedExport("VXC_GetGrainArrayVariables", false, [&] {
        if (!variables || !columns || count < 0) return false;
        return current().GetGrainArrayVariables(variables, columns, count);
    });
}

int VXC_GetParticleDistribution(void* phase, double* histogram, int classes, double lower, double upper, int scaled,
                                int normalise, int volume)
{
    return guardedExport("VXC_GetParticleDistribution", 0, [&] {
        const CVXPhase* p = vx::api::plainPhase(phase);
        if (!p || !histogram || classes < 1) return 0;
        return p->KinMgr.GetSizeDistributionHistogram(histogram, histogram + classes, classes, lower, upper,
                                                      scaled != 0, normalise, volume != 0)
                   ? 1
                   : 0;
    });
}

// ---- total amounts ----

bool VXC_SetTotalAmountOfElement(int element, double value, int weight, int adjust)
{
    return guardedExport("VXC_SetTotalAmountOfElement", false, [&] {
        return element >= 0 && current().SetTotalAmountOfElement(element, value, weight != 0, adjust, true);
    });
}

bool VXC_GetTotalAmountOfElement(int element, double* value, int weight)
{
    return guardedExport("VXC_GetTotalAmountOfElement", false, [&] {
        double found = 0.0;
        if (element < 0 || !value || !current().GetTotalAmountOfElement(element, found, weight != 0)) return false;
        *value = found;
        return true;
    });
}

bool VXC_SetTotalUFractionOfElement(int element, double u, int)
{
    return guardedExport("VXC_SetTotalUFractionOfElement", false, [&] {
        return element >= 0 && current().SetTotalUFractionOfElement(element, u, true);
    });
}

int VXC_SetElementContents(int count, const int* elements, const double* values, int type, int adjust)
{
    return guardedExport("VXC_SetElementContents", 0, [&] {
        if (count <= 0) return -1;
        if (!elements || !values) return 0;
        return current().SetElementContents(elements, values, count, type, adjust);
    });
}

bool VXC_GetTotalUFractionOfElement(int element, double* u)
{
    return guardedExport("VXC_GetTotalUFractionOfElement", false, [&] {
        double found = 0.0;
        if (element < 0 || !u || !current().GetTotalUFractionOfElement(element, found)) return false;
        *u = found;
        return true;
    });
}

double VXC_GetSubstitutionalElementFraction()
{
    return guardedExport("VXC_GetSubstitutionalElementFraction", 0.0,
                         [] { return current().GetSubstitutionalElementFraction(true); });
}

void VXC_UpdateComposition(int kind)
{
    guardedExport("VXC_UpdateComposition", [&] { current().UpdateComposition(kind); });
}

int VXC_SetGlobalCompositionFromArray(const double* values)
{
    return guardedExport("VXC_SetGlobalCompositionFromArray", 0, [&] {
        if (!values) return 0;
        current().SetCompositionFromArray(values);
        return 1;
    });
}

int VXC_GetGlobalCompositionIntoArray(double* values)
{
    return guardedExport("VXC_GetGlobalCompositionIntoArray", 0, [&] {
        if (!values) return 0;
        current().GetCompositionIntoArray(values);
        return 1;
    });
}

int VXC_SetCompositionFromParent(void* phase, void* parent, int option)
{
    return guardedExport("VXC_SetCompositionFromParent", 0, [&] {
        const CVXPhaseHandle target = CVXGibbs::GetCheckedPhase(static_cast<CVXPhase*>(phase));
        const CVXPhaseHandle source = CVXGibbs::GetCheckedPhase(static_cast<CVXPhase*>(parent));
        if (!target || !source) return 0;
        vx::io::print(vx::io::Message, source->FullName, ": SetCompositionFromParent(): ", target->FullName,
                      vx::io::endl);
        return SetCompositionFromParent(current(), source.unchecked(), target.unchecked(), option);
    });
}

int VXC_SetAllStartValues(int flags)
{
    return guardedExport("VXC_SetAllStartValues", 0, [&] { return current().SetAllStartValues(flags); });
}

bool VXC_GetElementCompositionControl(int element, const char** text)
{
    return guardedExport("VXC_GetElementCompositionControl", false, [&] {
        const char* found = nullptr;
        const bool inRange = current().GetElementCompositionControl(element, found) != 0;
        if (text) *text = found;
        return inRange;
    });
}

bool VXC_SetElementCompositionControl(int element, const char* text)
{
    return guardedExport("VXC_SetElementCompositionControl", false,
                         [&] { return current().SetElementCompositionControl(element, text) != 0; });
}

bool VXC_SaveDefaultComposition()
{
    return true;
}

// ---- composition tables ----

bool VXC_CreateNewCompositionTable(const char* name)
{
    return guardedExport("VXC_CreateNewCompositionTable", false,
                         [&] { return current().CreateNewCompositionTable(name ? name : "") != 0; });
}

int VXC_GetNumberOfCompositionTables()
{
    return current().GetNumberOfCompositionTables();
}

int VXC_RemoveCompositionTable(int index)
{
    return guardedExport("VXC_RemoveCompositionTable", 0, [&] { return current().RemoveCompositionTable(index); });
}

bool VXC_SetActiveCompositionTable(int index, int apply)
{
    return guardedExport("VXC_SetActiveCompositionTable", false, [&] {
        CVXGibbs& g = current();
        if (index < -1 || index >= g.GetNumberOfCompositionTables()) return false;
        g.SetActiveCompositionTable(index, apply != 0);
        return true;
    });
}

int VXC_GetActiveCompositionTableIndex()
{
    return current().GetActiveCompositionTableIndex();
}

int VXC_GetCompositionTableIndex(const char* name)
{
    return guardedExport("VXC_GetCompositionTableIndex", -1,
                         [&] { return name ? current().GetCompositionTableIndex(name) : -1; });
}

bool VXC_SetCompositionTableProperty(int table, int property, int column, double value, const char* text)
{
    return guardedExport("VXC_SetCompositionTableProperty", false,
                         [&] { return current().SetCompositionTableProperty(table, property, column, value, text); });
}

bool VXC_GetCompositionTableProperty(int table, int property, int* column, double* value, const char** text)
{
    return guardedExport("VXC_GetCompositionTableProperty", false, [&] {
        return current().GetCompositionTableProperty(table, property, column, value, text) != 0;
    });
}

// ---- composition files ----

bool VXC_SaveComposition(const char* file)
{
    return guardedExport("VXC_SaveComposition", false, [&] { return file && current().SaveComposition(file); });
}

bool VXC_ReadComposition(const char* file)
{
    return guardedExport("VXC_ReadComposition", false, [&] { return file && current().ReadComposition(file); });
}

bool VXC_ViewCompositionFile(const char* file)
{
    return guardedExport("VXC_ViewCompositionFile", false, [&] { return file && current().ViewCompositionFile(file); });
}
