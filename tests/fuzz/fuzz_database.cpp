// The thermodynamic database reader on arbitrary bytes: the bytes become a
// file in a private folder, which is opened, every element and phase
// selected, and read into the default system.
#include "fuzz_support.h"

#include "app/CVX_coreApp.h"
#include "database/CVXDataMgr.h"
#include "exceptions.h"

#include <QDir>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vx::fuzz::initEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vx::fuzz::initEngine();
    CVX_coreApp& app = CVX_coreApp::instance();
    app.ResetKernel();
    const QString path = QDir(vx::fuzz::scratchDir()).filePath(QStringLiteral("input.tdb"));
    if (!vx::fuzz::writeBytes(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        return 0;
    CVXDataMgr& manager = app.dataMgr;
    try {
        if (!manager.OpenDatabaseFile(path, CVXDataMgr::Thermodynamic)) return 0;
        for (int i = 0; i < manager.GetNumElements(); ++i) manager.SelectElement(i, true);
        for (int i = 0; i < manager.GetNumPhases(); ++i) manager.GetPhase(i)->Selected = 1;
        manager.DoOpenReadFile(CVXDataMgr::Thermodynamic, 0);
    } catch (const common::exc::Exception&) {
        // A refused database is an answer, not a finding.
    }
    return 0;
}

std::vector<QByteArray> vxFuzzGeneratedInputs() { return {}; }
