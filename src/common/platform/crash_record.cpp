#include "platform/crash_record.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common::platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalFrames = 62;

// State the signal handler reads. All of it is plain data, set up before the
// handler is installed, so the handler allocates and locks nothing.
struct sigaction previousActions[std::size(kFatalSignals)];
// Replaced paths are never freed: a handler running on another thread may
// still read the old one.
std::atomic<const char*> handlerRecordPath{nullptr};
std::atomic_flag handlingCrash = ATOMIC_FLAG_INIT;

// --- async-signal-safe output ---------------------------------------------

void writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= std::size_t(n);
    }
}

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

void writeNumber(int fd, std::uintptr_t value, unsigned base)
{
    char digits[2 * sizeof value + 1];
    char* end = digits + sizeof digits;
    char* p = end;
    do {
        *--p = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    writeAll(fd, p, std::size_t(end - p));
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Removing first means an existing link is replaced instead of followed, and
// a hard link to another file is not truncated; O_NOFOLLOW refuses a link
// planted between the two calls.
int createRecordFile(const char* path)
{
    ::unlink(path);
    return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void appendMemoryMap(int fd)
{
    writeText(fd, "maps:\n");
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(maps, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        writeAll(fd, buffer, std::size_t(n));
    }
    ::close(maps);
}

std::size_t signalIndex(int sig)
{
    return std::size_t(std::find(std::begin(kFatalSignals), std::end(kFatalSignals), sig) -
                       std::begin(kFatalSignals));
}

// What the process printed is in the buffers of the standard streams (fully
// buffered when redirected to a file or pipe); it goes out before the dying
// process drops it. The unlocked form cannot wait for a lock the faulting
// thread may hold; the streams are not touched again after this.
void flushStandardStreams()
{
#ifdef __GLIBC__
    ::fflush_unlocked(stdout);
    ::fflush_unlocked(stderr);
#else
    std::fflush(stdout);
    std::fflush(stderr);
#endif
}

// Only async-signal-safe work besides the flush above: the dialog and
// anything else that locks or allocates waits for the next start (the record
// stays behind).
void onFatalSignal(int sig, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    if (!handlingCrash.test_and_set()) {
        flushStandardStreams();
        void* frames[kSignalFrames];
        const int count = ::backtrace(frames, kSignalFrames);
        const char* path = handlerRecordPath.load();
        const int fd = path ? createRecordFile(path) : -1;
        if (fd >= 0) {
            writeText(fd, "signal: ");
            writeNumber(fd, std::uintptr_t(sig), 10);
            writeText(fd, " (");
            writeText(fd, signalName(sig));
            writeText(fd, ")\naddress: 0x");
            writeNumber(fd, info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0, 16);
            writeText(fd, "\nmessage: \nbacktrace:\n");
            ::backtrace_symbols_fd(frames, count, fd);
            appendMemoryMap(fd);
            ::close(fd);
        }
        writeText(STDERR_FILENO, "Application crashed:\n dump:");
        if (fd >= 0) writeText(STDERR_FILENO, path);
        writeText(STDERR_FILENO, "\n backtrace:\n");
        ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    }

    // The signal stays blocked until the handler returns, so the raised one
    // is delivered to the restored action right after it.
    struct sigaction previous = previousActions[signalIndex(sig)];
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) {
        previous.sa_handler = SIG_DFL; // an ignored fault would repeat for ever
    }
    ::sigaction(sig, &previous, nullptr);
    errno = savedErrno;
    ::raise(sig);
}

void installAlternateStack()
{
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    // Kept for the life of the process: the handler may run at any time.
    const std::size_t size = std::max<std::size_t>(SIGSTKSZ, 64 * 1024);
    stack_t stack{};
    stack.ss_sp = std::malloc(size);
    if (!stack.ss_sp) return;
    stack.ss_size = size;
    ::sigaltstack(&stack, nullptr);
}

} // namespace

QString privateRecordDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return QDir::cleanPath(runtime);

    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!QFileInfo::exists(cache)) {
        QDir().mkpath(QFileInfo(cache).path());
        ::mkdir(QFile::encodeName(cache).constData(), 0700);
    }
    return cache;
}

bool writeCrashRecord(const QByteArray& path, const QByteArray& text)
{
    const int fd = createRecordFile(path.constData());
    if (fd < 0) return false;
    writeAll(fd, text.constData(), std::size_t(text.size()));
    appendMemoryMap(fd);
    return ::close(fd) == 0;
}

void installFatalSignalHandler(const QByteArray& recordPath)
{
    static std::mutex installMutex;
    static bool installed = false;
    std::lock_guard lock(installMutex);

    // A handler running on another thread may still read the path it loaded,
    // so a replaced path is never freed; it stays listed (and reachable, the
    // list is never destroyed either), and an unchanged path is not copied again.
    static auto* const replaced = new std::vector<const char*>;
    const char* current = handlerRecordPath.load();
    if (!current || std::strcmp(current, recordPath.constData()) != 0) {
        if (current) replaced->push_back(current);
        handlerRecordPath.store(::strdup(recordPath.constData()));
    }
    if (installed) return;

    // The first call of backtrace loads the unwinder, which allocates: do it
    // now rather than inside the handler.
    void* prime[1];
    ::backtrace(prime, 1);
    installAlternateStack();

    struct sigaction action{};
    action.sa_sigaction = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
        ::sigaction(kFatalSignals[i], &action, &previousActions[i]);
    }
    installed = true;
}

} // namespace common::platform
