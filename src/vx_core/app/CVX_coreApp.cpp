#include "app/CVX_coreApp.h"

#include "defaults/QSettingsSerializer.h"
#include "expr/hooks.h"
#include "io/category.h"
#include "io/print.h"
#include "kinetics/CVXKineticsMgr.h"
#include "phase/CVXPhase.h"
#include "region/CVXRegionManager.h"

#include "Application.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QThread>

#include <memory>
#include <utility>

std::int32_t CurrentReadFileVersion = 0;

CVX_coreApp& CVX_coreApp::instance()
{
    static CVX_coreApp app;
    return app;
}

CVX_coreApp::CVX_coreApp()
    : settingsModel(std::make_shared<core::defaults::QSettingsSerializer>(
                        QStringLiteral("Vantrel"), QString::fromLatin1(Application::ApplicationName), QString()),
                    std::make_shared<core::defaults::QSettingsUnserializer>(
                        QStringLiteral("Vantrel"), QString::fromLatin1(Application::ApplicationName), QString()))
{
    // The first caller may be a worker thread that prints; the object
    // belongs to the application's thread all the same, so queued receivers
    // keep working after that worker ends.
    if (const auto* qapp = QCoreApplication::instance()) {
        moveToThread(qapp->thread());
        defaultGibbs.moveToThread(qapp->thread());
    }
    // The default system must not ask for the application while it is being
    // built: its links are set here, after construction.
    defaultGibbs.App = this;
    defaultGibbs.DataMgr = &dataMgr;
    defaultGibbs.OwnsSolverWorkArea = 1;
    dataMgr.SetFlagWord(&flags);
    InstallDatabaseHooks();
    regionManager = &CVXRegionManager::instance();
    // Expressions ask the default system for built-ins and "::" names.
    core::expr::setDefaultContext(&defaultGibbs);
    // The property's list and the signal arguments travel through QVariant
    // and queued connections.
    qRegisterMetaType<CVX_coreApp*>();
    qRegisterMetaType<CVXGibbs*>();
    qRegisterMetaType<CVXKineticsMgr*>();
    qRegisterMetaType<QList<CVXConditionalCommand>>();
    qRegisterMetaType<int>();
}

CVX_coreApp::~CVX_coreApp()
{
    const auto blockSystem = [](CVXGibbs& gibbs) {
        gibbs.blockSignals(true);
        for (CVXPhaseHandle phase = gibbs.GetFirstPhase(); phase; phase = phase->Next)
            phase->KinMgr.blockSignals(true);
    };
    blockSignals(true);
    blockSystem(defaultGibbs);
    if (currentGibbs) blockSystem(*currentGibbs);
    if (regionManager) regionManager->blockSignals(true);
    // Nothing may call back into a half-destroyed engine.
    core::expr::setDefaultContext(nullptr);
}

void CVX_coreApp::InstallDatabaseHooks()
{
    CVXDataMgr::GibbsHooks hooks;
    hooks.removeAllNodeGroups = [this] { nodeMgr.RemoveAllNodeGroups(); };
    hooks.saveDefaultComposition = [this] { defaultGibbs.SaveDefaultComposition(); };
    hooks.applyDefaultComposition = [this] { defaultGibbs.SetDefaultComposition(); };
    hooks.resetGibbsData = [this](int kind) {
        switch (kind) {
        case CVXDataMgr::Thermodynamic:
            defaultGibbs.Reset();
            SetActiveNode(nullptr);
            break;
        case CVXDataMgr::Diffusion:
            defaultGibbs.RemoveDiffusionData();
            nodeMgr.RemoveDiffusionDataOfAllNodes();
            break;
        case CVXDataMgr::Physical:
            defaultGibbs.RemovePhysicalData();
            nodeMgr.RemovePhysicalDataOfAllNodes();
            break;
        }
    };
    hooks.readSelection = [this](int kind, int option) -> QByteArray {
        switch (kind) {
        case CVXDataMgr::Thermodynamic: {
            // A database without parameters links no function, so a result of
            // 0 is told apart from a failed count by the counted flag.
            flags &= ~static_cast<std::uint32_t>(EquationSystemCounted);
            const int linked = defaultGibbs.LinkSystem(option, false);
            if (linked < 0) return "creating the phases of the selection";
            if (linked == 0 && !IsFlagSet(EquationSystemCounted)) return "setting up the equation system";
            return {};
        }
        case CVXDataMgr::Diffusion:
            defaultGibbs.SetupDiffusionData();
            nodeMgr.RelinkDiffusionDataOfAllNodes();
            return {};
        case CVXDataMgr::Physical:
            defaultGibbs.SetupPhysicalData();
            nodeMgr.RelinkPhysicalDataOfAllNodes();
            return {};
        }
        return {};
    };
    dataMgr.SetGibbsHooks(std::move(hooks));
}

void CVX_coreApp::setWarningCount(int count)
{
    warningCount_.store(count, std::memory_order_relaxed);
    emit warningCountChanged();
}

void CVX_coreApp::setErrorCount(int count)
{
    errorCount_.store(count, std::memory_order_relaxed);
    emit errorCountChanged();
}

void CVX_coreApp::incrementWarningCount()
{
    warningCount_.fetch_add(1, std::memory_order_relaxed);
    emit warningCountChanged();
}

void CVX_coreApp::incrementErrorCount()
{
    errorCount_.fetch_add(1, std::memory_order_relaxed);
    emit errorCountChanged();
}

void CVX_coreApp::ReportError(const char* text) const
{
    if (reportEnabled && text && *text) vx::io::print(vx::io::Error, text);
}

void CVX_coreApp::ReportErrorQString(const QString& text) const { ReportError(text.toLatin1().constData()); }

void CVX_coreApp::ReportErrorString(const CVXString& text) const { ReportError(text.GetString()); }

void CVX_coreApp::ShowStatusString(const char* text, bool force) const
{
    if (statusHook_) statusHook_(text, force);
}

void CVX_coreApp::NotifyFailure() const
{
    if (failureHook_) failureHook_();
}

bool CVX_coreApp::SetFlag(std::uint32_t mask, bool on)
{
    if (on)
        flags |= mask;
    else
        flags &= ~mask;
    return IsFlagSet(mask);
}

QString CVX_coreApp::GetLastStatusText() const
{
    const QMutexLocker lock(&statusMutex_);
    return lastStatus_;
}

void CVX_coreApp::SetLastStatusText(const QString& text)
{
    const QMutexLocker lock(&statusMutex_);
    lastStatus_ = text;
}

void CVX_coreApp::setConditionalCommands(const QList<CVXConditionalCommand>& commands)
{
    // Records of their own: texts that C callers hold from the caller's list
    // stay the caller's business.
    QList<CVXConditionalCommand> copy = commands;
    copy.detach();
    conditionalCommands_ = std::move(copy);
    emit conditionalCommandsChanged();
}

std::optional<double> CVX_coreApp::GetUserVariableValue(int index) const
{
    if (!currentGibbs || index < 0 || index >= currentGibbs->Variables.size()) return std::nullopt;
    return currentGibbs->Variables.at(index).GetValue();
}

void CVX_coreApp::StorePythonScript(const QByteArray& text)
{
    pythonScripts.insert(QCryptographicHash::hash(text, QCryptographicHash::Md5), text);
}

void CVX_coreApp::ConnectBufferRelays()
{
    connect(this, &CVX_coreApp::bufferDataAppended, this, &CVX_coreApp::onBufferDataAppended, Qt::UniqueConnection);
    connect(this, &CVX_coreApp::bufferDataChanged, this, &CVX_coreApp::onBufferDataChanged, Qt::UniqueConnection);
}

void CVX_coreApp::onBufferDataAppended(int bufferIndex)
{
    // A callback may register or free others: iterate over a copy.
    for (const BufferCallback callback : QList<BufferCallback>(bufferAppendCallbacks))
        if (callback) callback(bufferIndex);
    if (currentGibbs) currentGibbs->UpdateUserVariables();
}

void CVX_coreApp::onBufferDataChanged(int bufferIndex)
{
    for (const BufferCallback callback : QList<BufferCallback>(bufferChangedCallbacks))
        if (callback) callback(bufferIndex);
    UpdateRegisteredVariablesOfBuffer();
}

void CVX_coreApp::UpdateRegisteredVariablesOfBuffer()
{
    CVXGibbs* const gibbs = currentGibbs;
    if (!gibbs || gibbs->ActiveState < 0) return;
    const QList<int> lines = gibbs->LinesMissingVariableValues();
    if (lines.isEmpty()) return;
    const int buffer = gibbs->ActiveBuffer;
    const int active = gibbs->ActiveState;
    // The line that was active is loaded again however the filling ends.
    const auto restore = qScopeGuard([&] { gibbs->LoadStateFromBufferLine(buffer, active); });
    for (const int line : lines) {
        // A line that cannot be loaded is reported by the loader; the others
        // are still filled.
        gibbs->LoadStateFromBufferLine(buffer, line);
        if (gibbs->ActiveState == line) gibbs->UpdateUserVariables();
    }
}

void CVX_coreApp::SetActiveNode(CVXNode* node, CVXGibbs* nodeGibbs)
{
    CVXGibbs* const gibbs = node && nodeGibbs ? nodeGibbs : &defaultGibbs;
    const bool changed = node != aktNode;
    aktNode = node && nodeGibbs ? node : nullptr;
    currentGibbs = gibbs;
    if (changed) emit aktNodeChanged();
}

void CVX_coreApp::ResetKernel()
{
    dataMgr.Reset(CVXDataMgr::Thermodynamic);
    dataMgr.SetDefaultReferenceElement(nullptr);
    nodeMgr.RemoveAllNodeGroups();
    defaultGibbs.Reset();
    defaultGibbs.CompositionUnit = CVXGibbs::MoleFraction;
    defaultGibbs.nextTimeStepCallback = nullptr;
    ConnectBufferRelays();
    flags = 0;
    SetStopRequested(false);
    reportEnabled = true;
    statusReportEnabled = true;
    CurrentReadFileVersion = 0;
    currentGibbs = &defaultGibbs;
    setConditionalCommands({});
    pythonScripts.clear();
    calcCallbacks.clear();
    bufferAppendCallbacks.clear();
    bufferChangedCallbacks.clear();
    userVariableCallback = nullptr;
    batch = BatchState();
    paused = false;
    remoteControlMode = false;
    lastError.clear();
    SetLastStatusText(QString());
    setWarningCount(0);
    setErrorCount(0);
}
