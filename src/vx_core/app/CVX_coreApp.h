#pragma once

#include "app/CVXConditionalCommand.h"
#include "gibbs/CVXGibbs.h"
#include "app/CVXNodeMgr.h"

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

    // ---- conditional commands, counts, directories (CVX_coreApp.cpp, CVX_coreApp_directories.cpp) ----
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

    // ---- kernel flags (CVX_coreApp.cpp) ----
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

    // ---- errors, status and stop (CVX_coreApp.cpp) ----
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

    // Blocking questions of the windowed program, asked with their event code
    // (1152: create the Scheil solid phases) and text; true answers yes. The
    // engine library has nobody to ask: without a hook the answer is yes.
    using QuestionHook = bool (*)(int event, const char* text);
    void SetQuestionHook(QuestionHook hook) { questionHook_ = hook; }
    bool AskQuestion(int event, const char* text) const { return !questionHook_ || questionHook_(event, text); }

    // Progress and end notices of the stepped and search calculations for the
    // windowed program; the engine library shows nothing, so both start empty.
    // Progress in percent (event 1110), -1 when the calculation ends.
    using ProgressHook = void (*)(double percent);
    void SetProgressHook(ProgressHook hook) { progressHook_ = hook; }
    void ShowProgress(double percent) const
    {
        if (progressHook_) progressHook_(percent);
    }
    // The end of a T0 or equilibrium search (2020) or of a stepped
    // calculation (2021), with its result.
    enum CalculationEndEvent : int { EquilibriumResultEvent = 2020, StepResultEvent = 2021 };
    using CalculationEndHook = void (*)(int event, int result);
    void SetCalculationEndHook(CalculationEndHook hook) { calculationEndHook_ = hook; }
    void NotifyCalculationEnd(int event, int result) const
    {
        if (calculationEndHook_) calculationEndHook_(event, result);
    }
    // The question after a user break or a failure of the first pass of a
    // stepped calculation (event 1205): true goes on with the second pass.
    static constexpr int ContinueInOtherDirectionEvent = 1205;

    // The last status text, guarded: hosts read it from any thread.
    QString GetLastStatusText() const;
    void SetLastStatusText(const QString& text);
    // The text hosts read through VXC_GetLastError; empty until one is
    // recorded.
    QByteArray lastError;

    // The stop request that long calculations poll.
    void SetStopRequested(bool stop) { stopRequested_.store(stop, std::memory_order_relaxed); }
    bool IsStopRequested() const { return stopRequested_.load(std::memory_order_relaxed); }

    // ---- defaults and settings (CVX_coreApp_defaults.cpp) ----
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

    // ---- host callbacks (CVX_coreApp.cpp) ----
    using CalcCallback = void (*)(void* user);
    using BufferCallback = void (*)(int bufferIndex);
    using UserVariableCallback = double (*)(const char* name);
    QList<std::pair<CalcCallback, void*>> calcCallbacks;
    // A null entry is a freed slot.
    QList<BufferCallback> bufferAppendCallbacks;
    QList<BufferCallback> bufferChangedCallbacks;
    // When set, answers the value of every user variable.
    UserVariableCallback userVariableCallback = nullptr;
    // The value of the current system's user variable at the index; none for
    // an index out of range or a variable without a value.
    std::optional<double> GetUserVariableValue(int index) const;

    // ---- Python scripts carried by a workspace (CVX_coreApp.cpp) ----
    // Stores the text under its MD5 digest (16 raw bytes), replacing an
    // entry with the same text.
    void StorePythonScript(const QByteArray& text);
    QHash<QByteArray, QByteArray> pythonScripts;

    // ---- batch runs: up to three nested ranges (states/batch_runs.cpp) ----
    struct BatchRange
    {
        double minimum = 0.0;
        double maximum = 0.0;
        double step = 0.0;
    };
    struct BatchState
    {
        static constexpr int kDimensions = 3;
        BatchRange ranges[kDimensions];
        QByteArray commands[kDimensions]; // "<<none>>" runs nothing
        std::int32_t iterations[kDimensions] = {};
        double values[kDimensions] = {};
        std::int32_t storeInStates = 0;
    };
    BatchState batch;
    enum BatchType : int { BatchKinetics = 0, BatchStepped = 1 };
    // False for a dimension outside 0 to 2.
    bool SetBatchRange(int dimension, double minimum, double maximum, double step, const char* command);
    // Walks the ranges, outer points before the inner ones beneath them. 0
    // when done (or nothing to do), else the result of the point that stopped.
    int RunBatch(int type, int storeInStates);
    // One point on the current system: records it, runs the command line,
    // selects or creates its buffer or state and, for kinetics, simulates.
    int RunBatchPoint(int type, int dimension, int iteration, double value, const QByteArray& command);

    // ---- database manager, default system, nodes (CVX_coreApp.cpp) ----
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

    // ---- start-up (CVX_coreApp_startup.cpp, CVX_coreApp.cpp) ----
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
    // system reset (it keeps its user names), flags, stop request, counts,
    // conditional commands, Python scripts, host callbacks (the default
    // system's next-time-step callback too) and status texts cleared; the
    // buffer relays connected. The defaults tree stays. For tests.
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
    // Call the host's buffer callbacks with the index, then bring the
    // registered user variables up to date: appended, for the active state;
    // changed, for every line of the active buffer that lacks a value.
    //
    // The relays run on the thread that owns this object. In the engine
    // library that is the thread that calculates, so they run at once; a
    // signal emitted on another thread (a worker of the windowed program) is
    // queued for the owner's event loop.
    void onBufferDataAppended(int bufferIndex);
    void onBufferDataChanged(int bufferIndex);

private:
    CVX_coreApp();

    // Loads each active-buffer line that lacks a registered variable's value,
    // stores the values there and loads the active line again.
    void UpdateRegisteredVariablesOfBuffer();

    // The Gibbs side of the database manager's steps.
    void InstallDatabaseHooks();

    StatusHook statusHook_ = nullptr;
    FailureHook failureHook_ = nullptr;
    QuestionHook questionHook_ = nullptr;
    ProgressHook progressHook_ = nullptr;
    CalculationEndHook calculationEndHook_ = nullptr;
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
