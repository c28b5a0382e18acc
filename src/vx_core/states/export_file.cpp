// The export file of a Gibbs system: text lines of variable values, each laid
// out by a printf-style format, written from the current state or from every
// line of a result buffer.
#include "gibbs/CVXGibbs.h"

#include "region/region_module.h"
#include "app/CVX_coreApp.h"
#include "io/category.h"
#include "io/print.h"
#include "states/export_line_format.h"
#include "states/temporary_state.h"

#include <QFileInfo>

namespace {

constexpr int kCoreModule = 0;
constexpr int kRegionModule = 3;

} // namespace

bool CVXGibbs::OpenExportFile(const QString& name, QIODevice::OpenMode mode)
{
    ExportStream.setDevice(nullptr);
    ExportFile.close();
    ExportFile.setFileName(name);
    if (!ExportFile.open(QIODevice::WriteOnly | QIODevice::Text | mode)) return false;
    ExportStream.setDevice(&ExportFile);
    return true;
}

const QString& CVXGibbs::GetExportFileName()
{
    ExportFileName.clear();
    if (ExportFile.isOpen()) ExportFileName = ExportFile.fileName();
    return ExportFileName;
}

const QString& CVXGibbs::GetExportFilePath()
{
    ExportFileName.clear();
    if (!ExportFile.isOpen()) return ExportFileName;
    ExportFileText = QFileInfo(ExportFile).absoluteFilePath();
    return ExportFileText;
}

bool CVXGibbs::CloseExportFile()
{
    ExportStream.setDevice(nullptr);
    ExportFile.close();
    return true;
}

bool CVXGibbs::ClearExportFile()
{
    if (!ExportFile.isOpen()) return false;
    const QString path = GetExportFilePath();
    CloseExportFile();
    const bool removed = QFile::remove(path);
    OpenExportFile(path, QIODevice::Truncate);
    return removed;
}

int CVXGibbs::FileExportVariables(const char* format, const char* const* names)
{
    if (!ExportFile.isOpen()) return 0;
    int count = 0;
    GetNumVarArgs(format, count);
    QList<double> values(count, 0.0);
    QList<QByteArray> texts;
    for (int i = 0; i < count; ++i) {
        if (!names || !names[i]) return 8;
        if (!GetCalcVariable(names[i], values[i], false, false)) return 0;
        texts.append(QByteArray(names[i]));
    }
    // Engine formatting does not depend on the process locale.
    const QByteArray line = vx::states::FormatExportLine(format, values, texts).toUtf8() + '\n';
    // Each line goes to the file at once, so that a full disk or a lost
    // device fails this export, with the system's reason, and not a later one.
    if (ExportStream.writeRawData(line.constData(), static_cast<int>(line.size())) != line.size() ||
        !ExportFile.flush()) {
        vx::io::print(vx::io::CalcError, "*** error *** cannot write export file '", ExportFile.fileName(),
                      "': ", ExportFile.errorString(), vx::io::endl);
        return 0;
    }
    return 1;
}

bool CVXGibbs::FileExportBufferVariables(const char* format, const char* const* names, int module)
{
    if (!ExportFile.isOpen() || ActiveBuffer < 0) return false;
    const vx::states::TemporaryCalcState kept(*this);
    if (!kept.Valid()) {
        App->ReportError("*Internal Error* error allocation temporary State");
        return false;
    }

    int lines = 0;
    void* region = nullptr;
    if (module == kCoreModule) {
        if (ActiveBuffer >= Buffers.size()) return false;
        lines = Buffers[ActiveBuffer].GetNumLines();
    } else if (module == kRegionModule) {
        region = vx::region::ActiveBufferHandle();
        if (!region) {
            App->ReportError("*Internal Error* invalid region buffer");
            return false;
        }
        lines = vx::region::NumberOfBufferRecords(region);
    } else {
        App->ReportError("*Error* invalid module for export buffer");
        return false;
    }

    const int buffer = ActiveBuffer;
    for (int i = 0; i < lines; ++i) {
        if (App->IsStopRequested()) {
            App->SetStopRequested(false);
            return false;
        }
        if (module == kCoreModule && !LoadStateFromBufferLine(buffer, i)) {
            App->ReportError("*Error* reading data from buffer");
            return false;
        }
        if (module == kRegionModule && !vx::region::LoadFromBuffer(region, i)) {
            App->ReportError("*Error* reading data from region buffer");
            return false;
        }
        if (FileExportVariables(format, names) != 1) return false;
    }
    return true;
}
