#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>

// The one core application object of the process. It carries the engine-wide
// calculation warning and error counts; hosts watch them through the signals.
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

signals:
    void warningCountChanged();
    void errorCountChanged();

private:
    CVX_coreApp() = default;

    std::atomic<int> warningCount_{0};
    std::atomic<int> errorCount_{0};

    QString applicationDirectory_;
    QString workingDirectory_;
    QByteArray workingDirectoryUtf8_;
    QString lastFilePath_;
    std::atomic<int> busy_{0};
};
