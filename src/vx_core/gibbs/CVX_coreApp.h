#pragma once

#include "gibbs/CVXConditionalCommand.h"
#include "gibbs/CVXGibbs.h"
#include "gibbs/CVXNodeMgr.h"

#include "database/CVXDataMgr.h"
#include "defaults/ItemModel.h"

#include "CVXString.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

class CVXNode;
class CVXRegionManager;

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
    Q_PROPERTY(QList<CVXConditionalCommand> conditionalCommands READ conditionalCommands WRITE
                   setConditionalCommands NOTIFY conditionalCommandsChanged FINAL)
    Q_PROPERTY(int errorCount READ errorCount WRITE setErrorCount NOTIFY errorCountChanged FINAL)
    Q_PROPERTY(int warningCount READ warningCount WRITE setWarningCount NOTIFY warningCountChanged FINAL)

public:
    // Built on first use, destroyed at the end of the process.
    static CVX_coreApp& instance();
    // Blocks the signals of the object and of the Gibbs systems before they
    // are torn down, so no receiver sees a half-destroyed engine.
    ~CVX_coreApp() override;

    CVX_coreApp(const CVX_coreApp&) = delete;
    CVX_coreApp& operator=(const CVX_coreApp&) = delete;

    // ---- conditional commands ----
    const QList<CVXConditionalCommand>& conditionalCommands() const { return conditionalCommands_; }
    // Replaces the list and always emits conditionalCommandsChanged.
    void setConditionalCommands(const QList<CVXConditionalCommand>& commands);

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
    // True when any bit of the mask is set.
    bool IsFlagSet(std::uint32_t mask) const { return (flags & mask) != 0; }
    // Sets (on) or clears the mask's bits; true when any of them is set after.
    bool SetFlag(std::uint32_t mask, bool on);
    std::uint32_t flags = 0;

    // Answered to hosts; no operation of the engine pauses.
    bool paused = false;
    // Stored for hosts that drive the engine remotely; nothing reads it.
    bool remoteControlMode = false;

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

    // The last status text, guarded: hosts read it from any thread.
    QString GetLastStatusText() const;
    void SetLastStatusText(const QString& text);
    // The text hosts read through VXC_GetLastError; empty until one is
    // recorded.
    QByteArray lastError;

    // The stop request that long calculations poll.
    void SetStopRequested(bool stop) { stopRequested_.store(stop, std::memory_order_relaxed); }
    bool IsStopRequested() const { return stopRequested_.load(std::memory_order_relaxed); }

    // ---- defaults and settings ----
    // A new text (delete[] by the caller) with the value of the variable in
    // the defaults tree (category names separated by a backslash); null when the
    // tree does not hold it or the node is a category. An empty tree is read
    // first; when it stays empty "*** warning *** no defaults file loaded\n"
    // is printed. Never raises.
    char* GetDefaultValue(const char* path, const char* name);
    // The value of a key of the settings store as UTF-8, empty when unknown;
    // the store is read on the first call. Valid until the next call.
    const char* GetSettingsValueUtf8(const char* category, const char* name);
    // The defaults files' tree; never written back.
    core::defaults::ItemModel defaultsModel;
    // The windowed program's settings store; the engine only reads it.
    core::defaults::ItemModel settingsModel;

    // ---- host callbacks ----
    using CalcCallback = void (*)(void* user);
    using BufferCallback = void (*)(int bufferIndex);
    using UserVariableHook = double (*)(const char* name);
    QList<std::pair<CalcCallback, void*>> calcCallbacks;
    // A null entry is a freed slot.
    QList<BufferCallback> bufferAppendCallbacks;
    QList<BufferCallback> bufferChangedCallbacks;
    // When set, answers the value of every user variable.
    UserVariableHook userVariableHook = nullptr;
    // The value of the current system's user variable at the index; none for
    // an index out of range or a variable without a value.
    std::optional<double> GetUserVariableValue(int index) const;

    // ---- Python scripts carried by a workspace ----
    // Stores the text under its MD5 digest (16 raw bytes), replacing an
    // entry with the same text.
    void StorePythonScript(const QByteArray& text);
    QHash<QByteArray, QByteArray> pythonScripts;

    // ---- batch runs: up to three nested ranges ----
    struct BatchState
    {
        double ranges[3][4] = {};
        int index[3] = {};
        double value[3] = {};
        QByteArray commands[3];
        int depth = 0;
    };
    BatchState batch;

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

    // ---- start-up ----
    // Connects the buffer signals to their relay slots, each pair once however
    // often it is called.
    void ConnectBufferRelays();
    // Brings the engine back to an empty state: a non-empty path becomes the
    // application directory, the current directory the working directory;
    // regions, nodes, database data, flags, conditional commands, Python
    // scripts and callbacks and both counts are cleared. Verbose prints the
    // solver and kernel banners. Repeatable; always true.
    bool InitializeKernel(const QString& path, bool verbose);
    const char* GetApplicationDirectoryUtf8();

    // Back to the start state: databases closed, nodes removed, the default
    // system reset, flags, stop request, counts, conditional commands, Python
    // scripts, host callbacks and status texts cleared. The defaults tree
    // stays. For tests.
    void ResetKernel();

    CVXRegionManager* regionManager = nullptr;

signals:
    void aktNodeChanged();
    void readingDatabase();
    void doneReadingDatabase();
    void conditionalCommandsChanged();
    void errorCountChanged();
    void warningCountChanged();
    void bufferDataAppended(int bufferIndex);
    void bufferDataChanged(int bufferIndex);

private slots:
    // Call the host's buffer callbacks with the index.
    void onBufferDataAppended(int bufferIndex);
    void onBufferDataChanged(int bufferIndex);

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
    QByteArray applicationDirectoryUtf8_;
    QString lastFilePath_;
    std::atomic<int> busy_{0};

    QList<CVXConditionalCommand> conditionalCommands_;
    QByteArray settingsValueUtf8_;
    QString lastStatus_;
    mutable QMutex statusMutex_;
};

// Reads the defaults file of the application's preset folder into the
// application's defaults tree (only while the tree is empty), then merges the
// user defaults file over it. Prints the file version and what went wrong;
// answers 0 only after an unexpected engine error, else 1.
int ReadDefaultsSettings(CVX_coreApp& app);
