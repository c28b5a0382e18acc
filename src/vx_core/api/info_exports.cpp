// Information topics and the export file of the current node's Gibbs system.
#include "api/export_guard.h"
#include "api/phase_argument.h"
#include "api/vx_core.h"
#include "app/CVX_coreApp.h"
#include "gibbs/CVXGibbs.h"

#include <QByteArray>

#include <cstdio>

namespace {

CVXGibbs* current() { return CVX_coreApp::instance().currentGibbs; }

// Keeps the text handed out until the next call.
const char* keptUtf8(const QString& text)
{
    static QByteArray kept;
    kept = text.toUtf8();
    return kept.constData();
}

} // namespace

bool VXC_SendInfoOn(void* receiver, int topic, const char* text, void* unused, int option, int index)
{
    return vx::api::guardedExport("VXC_SendInfoOn", false, [&] {
        CVXGibbs* g = current();
        if (!g) {
            std::fputs("Select a node first ...", stdout);
            return true;
        }
        return g->SendInfoOn(receiver, topic, text, unused, option, index) != 0;
    });
}

bool VXC_OpenExportFileChar(const char* fileName)
{
    return vx::api::guardedExport("VXC_OpenExportFileChar", false, [&] {
        return fileName && current() && current()->OpenExportFile(QString::fromUtf8(fileName), QIODevice::Truncate);
    });
}

const char* VXC_GetExportFileNameChar(void)
{
    return vx::api::guardedExport("VXC_GetExportFileNameChar", "", [] {
        return current() ? keptUtf8(current()->GetExportFileName()) : "";
    });
}

const char* VXC_GetExportFilePathChar(void)
{
    return vx::api::guardedExport("VXC_GetExportFilePathChar", "", [] {
        return current() ? keptUtf8(current()->GetExportFilePath()) : "";
    });
}

bool VXC_CloseExportFile(void)
{
    return vx::api::guardedExport("VXC_CloseExportFile", false,
                                  [] { return current() && current()->CloseExportFile(); });
}

bool VXC_ClearExportFile(void)
{
    return vx::api::guardedExport("VXC_ClearExportFile", false,
                                  [] { return current() && current()->ClearExportFile(); });
}

int VXC_FileExportVariables(const char* format, const char* const* names)
{
    return vx::api::guardedExport("VXC_FileExportVariables", 0,
                                  [&] { return current() ? current()->FileExportVariables(format, names) : 0; });
}

bool VXC_FileExportBufferVariables(const char* format, const char* const* names, int module)
{
    return vx::api::guardedExport("VXC_FileExportBufferVariables", false, [&] {
        return current() && current()->FileExportBufferVariables(format, names, module);
    });
}

namespace {

// The report of the current system; the empty text without one.
template <const char* (CVXGibbs::*Report)()>
const char* report(const char* function)
{
    return vx::api::guardedExport(function, "", [] { return current() ? (current()->*Report)() : ""; });
}

} // namespace

const char* VXC_WriteOutKineticInfoForSimulation(void)
{
    return report<&CVXGibbs::WriteOutKineticInfoForSimulation>("VXC_WriteOutKineticInfoForSimulation");
}

const char* VXC_WriteOutKineticInfoForTTPSimulation(void)
{
    return report<&CVXGibbs::WriteOutKineticInfoForTTPSimulation>("VXC_WriteOutKineticInfoForTTPSimulation");
}

const char* VXC_WriteOutTTPBufferContents(void)
{
    return report<&CVXGibbs::WriteOutTTPBufferContents>("VXC_WriteOutTTPBufferContents");
}

const char* VXC_WriteOutStepInfo(void) { return report<&CVXGibbs::WriteOutStepInfo>("VXC_WriteOutStepInfo"); }

int VXC_ClearVerificationRecords(void)
{
    return vx::api::guardedExport("VXC_ClearVerificationRecords", 0,
                                  [] { return current() ? current()->VerificationRecords.Clear() : 0; });
}

int VXC_GetNumVerificationRecords(void)
{
    return vx::api::guardedExport("VXC_GetNumVerificationRecords", 0,
                                  [] { return current() ? current()->VerificationRecords.GetCount() : 0; });
}

int VXC_AppendVerificationBufferRecord(const char* table, const char* variable, const char* title, int mode,
                                       double warning, double critical)
{
    return vx::api::guardedExport("VXC_AppendVerificationBufferRecord", 0, [&] {
        return current() ? current()->VerificationRecords.AppendBufferRecord(table, variable, title, mode, warning,
                                                                             critical)
                         : 0;
    });
}

int VXC_AppendVerificationCalcStateRecord(int count, const char* const* names, const double* expected,
                                          const char* title, int mode, double warning, double critical)
{
    return vx::api::guardedExport("VXC_AppendVerificationCalcStateRecord", 0, [&] {
        return current() ? current()->VerificationRecords.AppendCalcStateRecord(count, names, expected, title, mode,
                                                                                warning, critical)
                         : 0;
    });
}

int VXC_RemoveVerificationRecord(int index)
{
    return vx::api::guardedExport("VXC_RemoveVerificationRecord", 0,
                                  [&] { return current() ? current()->VerificationRecords.Remove(index) : 0; });
}

int VXC_EvaluateVerificationRecord(int index, int printLevel)
{
    return vx::api::guardedExport("VXC_EvaluateVerificationRecord", 0, [&] {
        return current() ? current()->VerificationRecords.Evaluate(index, printLevel) : 0;
    });
}

bool VXC_ExportPrecipitateDistribution(void* phase, const char* fileName)
{
    return vx::api::guardedExport("VXC_ExportPrecipitateDistribution", false, [&] {
        CVXPhase* p = vx::api::plainPhase(phase);
        return p && current() && current()->ExportPrecipitateDistribution(p, fileName);
    });
}

bool VXC_ImportPrecipitateDistribution(void* phase, const char* fileName)
{
    return vx::api::guardedExport("VXC_ImportPrecipitateDistribution", false, [&] {
        CVXPhase* p = vx::api::plainPhase(phase);
        return p && current() && current()->ImportPrecipitateDistribution(p, fileName);
    });
}

int VXC_SetCompositionFromPrecArray(void* phase)
{
    return vx::api::guardedExport("VXC_SetCompositionFromPrecArray", 0, [&] {
        CVXPhase* p = vx::api::plainPhase(phase);
        return p && current() && current()->SetCompositionFromPrecArray(p) ? 1 : 0;
    });
}
