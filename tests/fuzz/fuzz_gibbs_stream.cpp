// The stream record of a Gibbs system (with its phases, in chunk framing) on
// arbitrary bytes: read into a freshly reset system and, when it was
// accepted, written again.
#include "fuzz_support.h"

#include "ChunkedDataStream.h"
#include "app/CVX_coreApp.h"
#include "database/CVXDataMgr.h"
#include "exceptions.h"
#include "gibbs/CVXGibbs.h"

#include <QBuffer>
#include <QDataStream>

#include <limits>

namespace {

// The byte order and version of the files of this program.
constexpr int kStreamVersion = 12;

QByteArray writeRecord(CVXGibbs& gibbs)
{
    gibbs.StoreCurrentValues();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(kStreamVersion);
    ChunkedDataStream stream{std::numeric_limits<qint64>::max(), &out};
    gibbs.Write(stream);
    return bytes;
}

bool readRecord(CVXGibbs& gibbs, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(kStreamVersion);
    ChunkedDataStream stream{std::numeric_limits<qint64>::max(), &in};
    return gibbs.Read(stream);
}

// Reads the database file with every element and phase into the default system.
bool readDatabase(const QString& path)
{
    CVXDataMgr& manager = CVX_coreApp::instance().dataMgr;
    if (!manager.OpenDatabaseFile(path, CVXDataMgr::Thermodynamic)) return false;
    for (int i = 0; i < manager.GetNumElements(); ++i) manager.SelectElement(i, true);
    for (int i = 0; i < manager.GetNumPhases(); ++i) manager.GetPhase(i)->Selected = 1;
    return manager.DoOpenReadFile(CVXDataMgr::Thermodynamic, 0);
}

} // namespace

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
    CVXGibbs& gibbs = app.defaultGibbs;
    try {
        if (readRecord(gibbs, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
            writeRecord(gibbs);
    } catch (const common::exc::Exception&) {
        // A refused record is an answer, not a finding.
    }
    return 0;
}

// Records of the reset system and of a linked Fe-C system with user data.
std::vector<QByteArray> vxFuzzGeneratedInputs()
{
    vx::fuzz::initEngine();
    CVX_coreApp& app = CVX_coreApp::instance();
    CVXGibbs& gibbs = app.defaultGibbs;
    std::vector<QByteArray> records;
    app.ResetKernel();
    records.push_back(writeRecord(gibbs));
    if (readDatabase(QStringLiteral(VX_TESTS_DIR "/vx_core/gibbs/fixtures/fe_c_sets.tdb"))) {
        records.push_back(writeRecord(gibbs));
        gibbs.SetTemperature(1000.0, true);
        gibbs.CreateNewState("start", false);
        gibbs.SetVariableValue("plain", 2.5, false);
        gibbs.SetVariableString("label", "Fe-1C");
        gibbs.CreateNewFunction("twiceT", "2*T");
        gibbs.CreateNewTable("tab");
        gibbs.CreateNewGlobalArray("arr");
        gibbs.CreateNewBuffer("cooling");
        records.push_back(writeRecord(gibbs));
    }
    app.ResetKernel();
    return records;
}
