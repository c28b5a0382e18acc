#include "gibbs/CVX_coreApp.h"

#include "defaults/ModelDataNode.h"
#include "defaults/ModelDataVariable.h"
#include "expr/hooks.h"
#include "io/category.h"
#include "io/print.h"


#include <QCoreApplication>
#include <QThread>

#include <cstring>

std::int32_t CurrentReadFileVersion = 0;

CVX_coreApp& CVX_coreApp::instance()
{
    static CVX_coreApp* const app = [] {
        auto* created = new CVX_coreApp;
        // The first caller may be a worker thread that prints; the object
        // belongs to the application's thread all the same, so queued
        // receivers keep working after that worker ends.
        if (const auto* qapp = QCoreApplication::instance()) {
            created->moveToThread(qapp->thread());
            created->defaultGibbs.moveToThread(qapp->thread());
        }
        return created;
    }();
    return *app;
}

CVX_coreApp::CVX_coreApp()
{
    // The default system must not ask for the application while it is being
    // built: its links are set here, after construction.
    defaultGibbs.App = this;
    defaultGibbs.DataMgr = &dataMgr;
    defaultGibbs.OwnsSolverWorkArea = 1;
    dataMgr.SetFlagWord(&flags);
    InstallDatabaseHooks();
    // Expressions ask the default system for built-ins and "::" names; the
    // application lives to the end of the process, so the pointer stays valid.
    core::expr::setDefaultContext(&defaultGibbs);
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
            break;
        case CVXDataMgr::Physical:
            defaultGibbs.RemovePhysicalData();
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
            return {};
        case CVXDataMgr::Physical:
            defaultGibbs.SetupPhysicalData();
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

char* CVX_coreApp::GetDefaultValueText(const char* path, const char* name) const
{
    if (!defaultsModel.hasData()) {
        vx::io::print(vx::io::Warning, "*** warning *** no defaults file loaded\n");
        return nullptr;
    }
    const core::defaults::ModelDataNode* node =
        defaultsModel.find(QString::fromUtf8(path ? path : ""), QString::fromUtf8(name ? name : ""));
    if (!node || !node->isVariable()) return nullptr;
    const QVariant value = static_cast<const core::defaults::ModelDataVariable*>(node)->value();
    if (!value.isValid()) return nullptr;
    const QByteArray text = value.toString().toUtf8();
    auto* copy = new char[static_cast<size_t>(text.size()) + 1];
    std::memcpy(copy, text.constData(), static_cast<size_t>(text.size()) + 1);
    return copy;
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
    flags = 0;
    SetStopRequested(false);
    reportEnabled = true;
    statusReportEnabled = true;
    CurrentReadFileVersion = 0;
    setWarningCount(0);
    setErrorCount(0);
}
