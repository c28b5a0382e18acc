// The phase exports: enumeration and look-up, names, creation and removal,
// flags, amounts, constituents, element status and sublattices of the
// phases of the current Gibbs system. Every handle passes the system's one
// phase check (CVXGibbs::GetCheckedPhase) inside the operation it reaches.
#include "api/vx_core.h"

#include "api/export_guard.h"
#include "api/phase_name_string.h"
#include "app/CVX_coreApp.h"
#include "gibbs/CVXGibbs.h"
#include "phase/CVXPhase.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>

namespace {

CVXGibbs& current() { return *CVX_coreApp::instance().currentGibbs; }

CVXPhase* asPhase(void* handle) { return static_cast<CVXPhase*>(handle); }

// A new[] copy of the name in Latin-1 that the caller frees; null for an
// empty name (no phase).
char* latin1Copy(const QString& name)
{
    if (name.isEmpty()) return nullptr;
    const QByteArray bytes = name.toLatin1();
    char* copy = new char[static_cast<size_t>(bytes.size()) + 1];
    std::memcpy(copy, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
    return copy;
}

// Takes the export's copy over into a QString and frees it.
QString adoptName(char* copy)
{
    QString name;
    if (copy) name = QString::fromLatin1(copy);
    delete[] copy;
    return name;
}

constexpr void* kNoPhase = nullptr;

} // namespace

namespace vxc {

QString GetPhaseNameString(void* phase) { return adoptName(VXC_GetPhaseName(phase)); }

QString GetPhaseNameStringFromIndex(int index) { return adoptName(VXC_GetPhaseNameFromIndex(index)); }

} // namespace vxc

// ---- enumeration and look-up ----

int VXC_GetNumPhases()
{
    return vx::api::guardedExport("VXC_GetNumPhases", 0, [] { return current().GetNumPhases(); });
}

void* VXC_GetPhaseHandleByName(const char* name)
{
    return vx::api::guardedExport("VXC_GetPhaseHandleByName", kNoPhase, [&]() -> void* {
        return current().GetPhaseHandleByName(name, false).unchecked();
    });
}

void* VXC_GetPhaseHandleByIndex(int index)
{
    return vx::api::guardedExport("VXC_GetPhaseHandleByIndex", kNoPhase,
                                  [&]() -> void* { return current().GetPhaseHandleByIndex(index); });
}

void* VXC_GetPrecPhaseHandleByIndex(int index)
{
    return vx::api::guardedExport("VXC_GetPrecPhaseHandleByIndex", kNoPhase,
                                  [&]() -> void* { return current().GetPrecPhaseHandleByIndex(index); });
}

void* VXC_GetNextPhaseHandle(void* phase)
{
    return vx::api::guardedExport("VXC_GetNextPhaseHandle", kNoPhase,
                                  [&]() -> void* { return current().GetNextPhaseHandle(asPhase(phase)); });
}

void* VXC_GetParentPhaseHandle(void* phase)
{
    return vx::api::guardedExport("VXC_GetParentPhaseHandle", kNoPhase,
                                  [&]() -> void* { return current().GetParentPhaseHandle(asPhase(phase)); });
}

int VXC_IsValidPhaseHandle(void* phase)
{
    return vx::api::guardedExport("VXC_IsValidPhaseHandle", 0,
                                  [&] { return CVXGibbs::GetCheckedPhase(asPhase(phase)) ? 1 : 0; });
}

void* VXC_GetReferencePhaseHandle()
{
    return vx::api::guardedExport("VXC_GetReferencePhaseHandle", kNoPhase,
                                  [&]() -> void* { return current().RefPhase.unchecked(); });
}

bool VXC_SetPhaseAsReferencePhase(void* phase)
{
    return vx::api::guardedExport("VXC_SetPhaseAsReferencePhase", false,
                                  [&] { return current().SetPhaseAsReferencePhase(asPhase(phase)); });
}

// ---- names ----

char* VXC_GetPhaseName(void* phase)
{
    return vx::api::guardedExport("VXC_GetPhaseName", static_cast<char*>(nullptr),
                                  [&] { return latin1Copy(current().GetPhaseName(asPhase(phase))); });
}

char* VXC_GetPhaseNameFromIndex(int index)
{
    return vx::api::guardedExport("VXC_GetPhaseNameFromIndex", static_cast<char*>(nullptr),
                                  [&] { return latin1Copy(current().GetPhaseNameFromIndex(index)); });
}

// ---- creation and removal ----

void* VXC_CreateNewPhaseFrom(void* phase, int kind, int number)
{
    return vx::api::guardedExport("VXC_CreateNewPhaseFrom", kNoPhase, [&]() -> void* {
        return current().CreateNewPhaseFrom(asPhase(phase), kind, number).unchecked();
    });
}

void* VXC_CreateNewCompositionSetFrom(void* phase, const char* majorConstituents, const char* name)
{
    return vx::api::guardedExport("VXC_CreateNewCompositionSetFrom", kNoPhase, [&]() -> void* {
        return current().CreateNewCompositionSetFrom(asPhase(phase), majorConstituents, name).unchecked();
    });
}

void* VXC_CreateNewPrecipitateFrom(void* phase, int* error, const char* alias)
{
    int code = 0;
    void* created = vx::api::guardedExport("VXC_CreateNewPrecipitateFrom", kNoPhase, [&]() -> void* {
        return current().CreateNewPrecipitateFrom(asPhase(phase), code, alias).unchecked();
    });
    if (error) *error = code;
    return created;
}

int VXC_RemovePhase(void* phase, int force)
{
    return vx::api::guardedExport("VXC_RemovePhase", 0, [&] { return current().RemovePhase(asPhase(phase), force); });
}

// ---- flags, amounts and structure ----

int VXC_GetPhaseFlags(void* phase)
{
    return vx::api::guardedExport("VXC_GetPhaseFlags", 0,
                                  [&] { return static_cast<int>(current().GetPhaseFlags(asPhase(phase))); });
}

int VXC_SetPhaseFlags(void* phase, int bits, int set)
{
    return vx::api::guardedExport("VXC_SetPhaseFlags", 0, [&] {
        return current().SetPhaseFlags(asPhase(phase), static_cast<std::uint32_t>(bits), set);
    });
}

bool VXC_SetPhaseAmount(void* phase, double amount)
{
    return vx::api::guardedExport("VXC_SetPhaseAmount", false,
                                  [&] { return current().SetPhaseAmount(asPhase(phase), amount); });
}

bool VXC_SetUPhaseAmount(void* phase, double amount)
{
    return vx::api::guardedExport("VXC_SetUPhaseAmount", false,
                                  [&] { return current().SetUPhaseAmount(asPhase(phase), amount); });
}

bool VXC_SetFixedUPhaseAmount(void* phase, double amount)
{
    return vx::api::guardedExport("VXC_SetFixedUPhaseAmount", false,
                                  [&] { return current().SetFixedUPhaseAmount(asPhase(phase), amount); });
}

double VXC_GetPhaseAmount(void* phase)
{
    return vx::api::guardedExport("VXC_GetPhaseAmount", -1.0, [&] { return current().GetPhaseAmount(asPhase(phase)); });
}

double VXC_GetUPhaseAmount(void* phase)
{
    return vx::api::guardedExport("VXC_GetUPhaseAmount", -1.0,
                                  [&] { return current().GetUPhaseAmount(asPhase(phase)); });
}

double VXC_GetFixedUPhaseAmount(void* phase)
{
    return vx::api::guardedExport("VXC_GetFixedUPhaseAmount", -1.0,
                                  [&] { return current().GetFixedUPhaseAmount(asPhase(phase)); });
}

double VXC_GetAmountOfElementInPhase(void* phase, int element, int weight)
{
    return vx::api::guardedExport("VXC_GetAmountOfElementInPhase", -1.0, [&] {
        return current().GetAmountOfElementInPhase(asPhase(phase), element, weight != 0);
    });
}

double VXC_GetUFractionOfElementInPhase(void* phase, int element)
{
    return vx::api::guardedExport("VXC_GetUFractionOfElementInPhase", -1.0,
                                  [&] { return current().GetUFractionOfElementInPhase(asPhase(phase), element); });
}

void VXC_NormalizePhaseAmounts()
{
    // Without a kept phase: suspended phases (bit 1) stay out, dormant ones
    // (0x40) count in the sum but keep their amounts.
    vx::api::guardedExport("VXC_NormalizePhaseAmounts", [] { current().NormalizePhaseAmounts({}, 0.0, 0.0); });
}

void VXC_AdjustAmountOfRefPhase()
{
    vx::api::guardedExport("VXC_AdjustAmountOfRefPhase", [] { current().AdjustAmountOfRefPhase(); });
}

double VXC_GetStructuralDefectFraction(void* phase, char** text)
{
    const char* expression = nullptr;
    const double value = vx::api::guardedExport("VXC_GetStructuralDefectFraction", 0.0, [&] {
        return current().GetStructuralDefectFraction(asPhase(phase), &expression);
    });
    if (text) *text = const_cast<char*>(expression);
    return value;
}

int VXC_SetStructuralDefectFraction(void* phase, const char* text)
{
    return vx::api::guardedExport("VXC_SetStructuralDefectFraction", 0,
                                  [&] { return current().SetStructuralDefectFraction(asPhase(phase), text); });
}

const char* VXC_GetPhaseConstituents(void* phase)
{
    return vx::api::guardedExport("VXC_GetPhaseConstituents", static_cast<const char*>(nullptr),
                                  [&] { return current().GetPhaseConstituents(asPhase(phase)); });
}

const char* VXC_GetPhaseMajorConstituents(void* phase, int options)
{
    return vx::api::guardedExport("VXC_GetPhaseMajorConstituents", static_cast<const char*>(nullptr),
                                  [&] { return current().GetPhaseMajorConstituents(asPhase(phase), options); });
}

bool VXC_SetPhaseMajorConstituents(void* phase, const char* text)
{
    return vx::api::guardedExport("VXC_SetPhaseMajorConstituents", false,
                                  [&] { return current().SetPhaseMajorConstituents(asPhase(phase), text) != 0; });
}

bool VXC_SetPhaseStartValues(void* phase)
{
    return vx::api::guardedExport("VXC_SetPhaseStartValues", false,
                                  [&] { return current().SetPhaseStartValues(asPhase(phase)) != 0; });
}

// ---- element status and sublattices ----

bool VXC_ExistsElementInPhase(void* phase, const char* element)
{
    return vx::api::guardedExport("VXC_ExistsElementInPhase", false,
                                  [&] { return current().ExistsElementInPhase(asPhase(phase), element); });
}

bool VXC_ExistsElementOnSublattice(void* phase, const char* element, int sublattice)
{
    return vx::api::guardedExport("VXC_ExistsElementOnSublattice", false, [&] {
        return current().ExistsElementOnSublattice(asPhase(phase), element, sublattice) != 0;
    });
}

int VXC_GetElementStatusInPhase(void* phase, int element, int* status, double* value)
{
    return vx::api::guardedExport("VXC_GetElementStatusInPhase", 0, [&] {
        return current().GetElementStatusInPhase(asPhase(phase), element, status, value);
    });
}

int VXC_SetElementStatusInPhase(void* phase, int element, int status, double value)
{
    return vx::api::guardedExport("VXC_SetElementStatusInPhase", 0, [&] {
        return current().SetElementStatusInPhase(asPhase(phase), element, status, value);
    });
}

int VXC_SetOrthoEquilibriumConstraints(void* phase)
{
    return vx::api::guardedExport("VXC_SetOrthoEquilibriumConstraints", 0,
                                  [&] { return current().SetOrthoEquilibriumConstraints(asPhase(phase)); });
}

int VXC_SetParaEquilibriumConstraints(void* phase, void* referencePhase)
{
    return vx::api::guardedExport("VXC_SetParaEquilibriumConstraints", 0, [&] {
        return current().SetParaEquilibriumConstraints(asPhase(phase), asPhase(referencePhase));
    });
}

int VXC_GetElementSublatticeTypeInPhase(void* phase, int element, int* type)
{
    return vx::api::guardedExport("VXC_GetElementSublatticeTypeInPhase", 0, [&] {
        return current().GetElementSublatticeTypeInPhase(asPhase(phase), element, type);
    });
}

int VXC_GetNumOfSublattices(void* phase)
{
    return vx::api::guardedExport("VXC_GetNumOfSublattices", 0,
                                  [&] { return current().GetNumOfSublattices(asPhase(phase)); });
}

int VXC_GetNumOfSiteFractionVars(void* phase)
{
    return vx::api::guardedExport("VXC_GetNumOfSiteFractionVars", 0,
                                  [&] { return current().GetNumOfSiteFractionVars(asPhase(phase)); });
}

int VXC_GetNumOfElementsOnSublattice(void* phase, int sublattice)
{
    return vx::api::guardedExport("VXC_GetNumOfElementsOnSublattice", 0,
                                  [&] { return current().GetNumOfElementsOnSublattice(asPhase(phase), sublattice); });
}

int VXC_GetElementIndexOnSiteFractionPos(void* phase, int sublattice, int position)
{
    return vx::api::guardedExport("VXC_GetElementIndexOnSiteFractionPos", -1, [&] {
        return current().GetElementIndexOnSiteFractionPos(asPhase(phase), sublattice, position);
    });
}

int VXC_GetElementIndexOfSiteFractionVar(void* phase, int variable)
{
    return vx::api::guardedExport("VXC_GetElementIndexOfSiteFractionVar", -1,
                                  [&] { return current().GetElementIndexOfSiteFractionVar(asPhase(phase), variable); });
}

int VXC_GetSublatticeAndPosFromSFVar(void* phase, int variable, int* sublattice, int* position)
{
    return vx::api::guardedExport("VXC_GetSublatticeAndPosFromSFVar", 0, [&] {
        return current().GetSublatticeAndPosFromSFVar(asPhase(phase), variable, sublattice, position);
    });
}

// ---- kinetic properties ----

int VXC_GetKineticPropertyFromHandle(void* phase, int code, int* intValue, double* doubleValue, char** text)
{
    return vx::api::guardedExport("VXC_GetKineticPropertyFromHandle", 0, [&] {
        return current().GetKineticPropertyFromHandle(asPhase(phase), code, intValue, doubleValue, text);
    });
}

int VXC_SetKineticPropertyFromHandle(void* phase, int code, int intValue, double doubleValue, const char* text)
{
    return vx::api::guardedExport("VXC_SetKineticPropertyFromHandle", 0, [&] {
        return current().SetKineticPropertyFromHandle(asPhase(phase), code, intValue, doubleValue, text);
    });
}

bool VXC_IsStopActivity()
{
    return CVX_coreApp::instance().IsStopRequested();
}
