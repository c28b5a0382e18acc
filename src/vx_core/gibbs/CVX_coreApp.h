#pragma once

#include "gibbs/CVXGibbs.h"
#include "gibbs/CVXNodeMgr.h"

#include "database/CVXDataMgr.h"
#include "defaults/ItemModel.h"

#include "CVXString.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>

class CVXNode;

// The version number of the state or workspace file being read; set by the
// core-section reader before it reads the Gibbs system.
extern std::int32_t CurrentReadFileVersion;

// The one core application object of the process. It carries the engine-wide
// calculation warning and error counts (hosts watch them through the signals),
// the kernel flag word, the database manager, the default Gibbs system and the
// calculation nodes.
class CVX_coreApp : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int warningCount READ warningCount WRITE setWarningCount NOTIFY warningCountChanged)
    Q_PROPERTY(int errorCount READ errorCount WRITE setErrorCount NOTIFY errorCountChanged)

public:
    // Built on first use and never destroyed, so a message printed during
    // static initialisation or after the teardown of other statics can still
    // be counted.
    static CVX_coreApp& instance();

    int warningCount() const { return warningCount_.load(std::memory_order_relaxed); }
    int errorCount() const { return errorCount_.load(std::memory_order_relaxed); }

    void setWarningCount(int count);
    void setErrorCount(int count);

    // The print layer's increments: add 1, then emit in the calling thread.
    void incrementWarningCount();
    void incrementErrorCount();

    // The kernel's directories. An empty path changes nothing and answers
    // false; the application directory is stored made absolute (it need not
    // exist); the working directory becomes the process's current directory,
    // "." standing for lastFilePath.
    bool SetApplicationDirectory(const QString& path);
    bool SetWorkingDirectory(const QString& path);
    const QString& GetApplicationDirectory() const { return applicationDirectory_; }
    const QString& GetWorkingDirectory() const { return workingDirectory_; }
    // UTF-8 copy for the exported getter, valid until the next call.
    const char* GetWorkingDirectoryUtf8();
    // The path of the last file input or output operation.
    const QString& GetLastFilePath() const { return lastFilePath_; }
    void SetLastFilePath(const QString& path) { lastFilePath_ = path; }

    // Non-zero while a long calculation runs.
    bool IsBusy() const { return busy_.load(std::memory_order_relaxed) != 0; }
    void SetBusy(int busy) { busy_.store(busy, std::memory_order_relaxed); }

    // ---- kernel flags ----
    // Bits: 2 thermodynamic database open, 4 thermodynamic data read, 8/16
    // diffusion open/read, 32/64 physical open/read, 0x10000 Gibbs system
    // linked, 0x20000 equation system counted.
    enum KernelFlag : std::uint32_t { SystemLinked = 0x10000, EquationSystemCounted = 0x20000 };
    // True when every bit of the mask is set.
    bool IsFlagSet(std::uint32_t mask) const { return (flags & mask) == mask; }
    std::uint32_t flags = 0;

    // ---- errors, status and stop ----
    // Prints the text in the Error category while reports are on; an empty
    // text prints nothing.
    void ReportError(const char* text) const;
    void ReportErrorQString(const QString& text) const;
    void ReportErrorString(const CVXString& text) const;
    bool reportEnabled = true;
    bool statusReportEnabled = true;

    // The windowed program shows status texts and failure notices; the engine
    // library has nothing to show, so both hooks start empty.
    using StatusHook = void (*)(const char* text, bool force);
    using FailureHook = void (*)();
    void SetStatusHook(StatusHook hook) { statusHook_ = hook; }
    void SetFailureHook(FailureHook hook) { failureHook_ = hook; }
    void ShowStatusString(const char* text, bool force = false) const;
    void NotifyFailure() const;

    // The stop request that long calculations poll.
    void SetStopRequested(bool stop) { stopRequested_.store(stop, std::memory_order_relaxed); }
    bool IsStopRequested() const { return stopRequested_.load(std::memory_order_relaxed); }

    // ---- defaults ----
    // A new text (delete[] by the caller) with the value of the variable in
    // the defaults tree; null when the tree does not hold it. Without loaded
    // defaults "*** warning *** no defaults file loaded\n" is printed.
    char* GetDefaultValueText(const char* path, const char* name) const;
    core::defaults::ItemModel defaultsModel;

    // ---- database manager, default system, nodes ----
    CVXDataMgr dataMgr;
    CVXGibbs defaultGibbs;
    CVXNodeMgr nodeMgr{*this};
    // The selected node (null: the default system) and the Gibbs system in
    // use, which is the node's or the default one.
    CVXNode* aktNode = nullptr;
    CVXGibbs* currentGibbs = &defaultGibbs;
    // Makes the node (with its Gibbs system) the selected one; null selects
    // the default system. aktNodeChanged is emitted on a change.
    void SetActiveNode(CVXNode* node, CVXGibbs* nodeGibbs = nullptr);

    // Back to the start state: databases closed, nodes removed, the default
    // system reset, flags, stop request and counts cleared. For tests.
    void ResetKernel();

signals:
    void warningCountChanged();
    void errorCountChanged();
    void aktNodeChanged();

private:
    CVX_coreApp();

    // The Gibbs side of the database manager's steps.
    void InstallDatabaseHooks();

    StatusHook statusHook_ = nullptr;
    FailureHook failureHook_ = nullptr;
    std::atomic<bool> stopRequested_{false};

    std::atomic<int> warningCount_{0};
    std::atomic<int> errorCount_{0};

    QString applicationDirectory_;
    QString workingDirectory_;
    QByteArray workingDirectoryUtf8_;
    QString lastFilePath_;
    std::atomic<int> busy_{0};
};
