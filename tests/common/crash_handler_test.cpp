#include "CrashHandler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Set in the environment of the child that the crash tests start; names the
// folder the child's crash record goes to.
constexpr char kCrashChildVariable[] = "VX_TEST_CRASH_RECORD_DIR";

unsigned fileMode(const QString& path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fault itself; the undefined-behaviour checker would stop the store
// before it faults, so it is left out of this one function.
__attribute__((noinline, no_sanitize("undefined"))) void storeThroughNull()
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 42;
}

// Runs only inside the child: installs the handler and dies by a real fault.
TEST(CrashHandlerChild, DISABLED_DiesByAccessViolation)
{
    const QByteArray recordDir = qgetenv(kCrashChildVariable);
    if (recordDir.isEmpty()) GTEST_SKIP() << "runs only as the child of the crash tests";
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    qputenv("XDG_RUNTIME_DIR", recordDir);
    // Fixes the record path anew, should the handler exist already.
    CrashHandler::instance().setDumpName(CrashHandler::DumpName::Console);
    // Still in the buffer of the piped standard output when the fault comes.
    std::fputs("printed before the fault\n", stdout);
    storeThroughNull();
}

struct CrashedChild
{
    QProcess::ExitStatus status;
    int exitCode;
    QByteArray standardError;
    QByteArray standardOutput;
};

CrashedChild runCrashingChild(const QTemporaryDir& dir)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kCrashChildVariable), dir.path());
    // The child's own temporary home stays behind when it dies; keep it in ours.
    QDir(dir.path()).mkpath(QStringLiteral("tmp"));
    environment.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(dir.path());
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=CrashHandlerChild.*")});
    child.waitForFinished(60000);
    return {child.exitStatus(), child.exitCode(), child.readAllStandardError(), child.readAllStandardOutput()};
}

TEST(CrashHandler, FatalSignalLeavesAPrivateRecordAndTheHeadings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString record = dir.filePath(QStringLiteral("vxc.dmp"));

    const CrashedChild child = runCrashingChild(dir);
    ASSERT_EQ(child.status, QProcess::CrashExit) << child.standardError.toStdString();
    EXPECT_EQ(child.exitCode, SIGSEGV);
    const QByteArray headings = "Application crashed:\n dump:" + QFile::encodeName(record) +
                                "\n backtrace:\n";
    EXPECT_TRUE(child.standardError.contains(headings)) << child.standardError.toStdString();
    // What the process printed before it died is not lost with it.
    EXPECT_TRUE(child.standardOutput.contains("printed before the fault\n")) << child.standardOutput.toStdString();

    EXPECT_EQ(fileMode(record), 0600u);
    const QByteArray content = readFile(record);
    EXPECT_TRUE(content.startsWith("signal: 11 (SIGSEGV)\naddress: 0x0\n"))
        << content.left(200).toStdString();
    EXPECT_TRUE(content.contains("\nmaps:\n"));
}

TEST(CrashHandler, PlantedLinkIsReplacedNotFollowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("precious.txt"));
    const QString record = dir.filePath(QStringLiteral("vxc.dmp"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    ASSERT_TRUE(QFile::link(target, record));

    const CrashedChild child = runCrashingChild(dir);
    ASSERT_EQ(child.status, QProcess::CrashExit);
    EXPECT_EQ(readFile(target), "keep");
    EXPECT_FALSE(QFileInfo(record).isSymLink());
    EXPECT_EQ(fileMode(record), 0600u);
    EXPECT_TRUE(readFile(record).startsWith("signal: 11 (SIGSEGV)"));
}

// Both captures run in one function: its frame must show the same start
// address each time, whichever line was executing.
[[gnu::noinline]] std::vector<QStringList> captureTwiceInOneFunction()
{
    std::vector<QStringList> captures;
    captures.push_back(CrashHandler::captureBacktrace());
    captures.push_back(CrashHandler::captureBacktrace());
    return captures;
}

QString lineOf(const QStringList& lines, const QString& function)
{
    for (const QString& line : lines) {
        if (line.contains(function)) return line;
    }
    return {};
}

TEST(CrashHandler, BacktraceLinesHaveTheDocumentedForms)
{
#ifdef __clang__
    // Line tables of clang's objects are not resolved to "file: line:" here;
    // the forms are checked by the gcc builds.
    GTEST_SKIP() << "backtrace forms are checked in gcc builds";
#endif
    const std::vector<QStringList> captures = captureTwiceInOneFunction();
    const QStringList& lines = captures.front();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LE(lines.size(), 62);
    // Lower-case hexadecimal without leading zeros.
    static const QRegularExpression form(
        QStringLiteral("^(.+ in .+: line: [0-9]+: address: 0x[1-9a-f][0-9a-f]*"
                       "|.+, address 0x[1-9a-f][0-9a-f]*)$"));
    for (const QString& line : lines) {
        EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
    }

    const QString first = lineOf(captures[0], QStringLiteral("captureTwiceInOneFunction"));
    const QString second = lineOf(captures[1], QStringLiteral("captureTwiceInOneFunction"));
    ASSERT_FALSE(first.isEmpty()) << lines.join('\n').toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("crash_handler_test.cpp: line: ")))
        << first.toStdString();
    static const QRegularExpression address(QStringLiteral("address: 0x([0-9a-f]+)$"));
    EXPECT_EQ(address.match(first).captured(1), address.match(second).captured(1));
    EXPECT_NE(first, second); // the lines differ
}

// Puts the switches and record fields back after a test that changes them.
class CrashHandlerHooks : public ::testing::Test
{
protected:
    void TearDown() override
    {
        CrashHandler& handler = CrashHandler::instance();
        handler.crashDialogHook = nullptr;
        handler.stopLogThreadHook = nullptr;
        handler.lastScript.clear();
        handler.setDumpName(CrashHandler::DumpName::Console);
        QFile::remove(handler.crashDumpPath());
    }
};

TEST_F(CrashHandlerHooks, WriteDumpNowStopsTheLogThreadThenCallsTheDialog)
{
    CrashHandler& handler = CrashHandler::instance();
    handler.setDumpName(CrashHandler::DumpName::Windowed);
    EXPECT_TRUE(handler.crashDumpPath().endsWith(QStringLiteral("/vxg.dmp")));
    QFile::remove(handler.crashDumpPath());
    EXPECT_EQ(CrashHandler::existingCrashDumpPath(), QString());

    handler.lastScript = QStringLiteral("/w/run.vxs");
    std::vector<std::string> calls;
    CrashHandler::CrashReport shown;
    handler.stopLogThreadHook = [&] { calls.push_back("stop log thread"); };
    handler.crashDialogHook = [&](const CrashHandler::CrashReport& report) {
        calls.push_back("dialog");
        shown = report;
    };
    CrashHandler::writeDumpNow(QStringLiteral("Caught std::runtime_error with msg: boom"));

    EXPECT_EQ(calls, (std::vector<std::string>{"stop log thread", "dialog"}));
    EXPECT_EQ(shown.message, "Caught std::runtime_error with msg: boom");
    EXPECT_EQ(shown.lastScript, "/w/run.vxs");
    EXPECT_EQ(shown.dumpPath, handler.crashDumpPath());
    EXPECT_EQ(CrashHandler::existingCrashDumpPath(), handler.crashDumpPath());
    EXPECT_FALSE(shown.backtrace.isEmpty());

    EXPECT_EQ(fileMode(shown.dumpPath), 0600u);
    const QByteArray record = readFile(shown.dumpPath);
    EXPECT_TRUE(
        record.startsWith("signal: none\nmessage: Caught std::runtime_error with msg: boom\n"));
    EXPECT_TRUE(record.contains("\nmaps:\n"));
}

TEST_F(CrashHandlerHooks, WithoutDialogTheReportGoesToStandardError)
{
    ::testing::internal::CaptureStderr();
    CrashHandler::writeDumpNow(QStringLiteral("caught"));
    const std::string report = ::testing::internal::GetCapturedStderr();
    const std::string headings = "Application crashed:\n dump:" +
                                 CrashHandler::instance().crashDumpPath().toStdString() +
                                 "\n backtrace:\n";
    EXPECT_EQ(report.rfind(headings, 0), 0u) << report;
    EXPECT_NE(report.find("CrashHandler::captureBacktrace"), std::string::npos);
}

TEST(CrashHandler, ReportFlagIsTheProcessFlag)
{
    CrashHandler& handler = CrashHandler::instance();
    EXPECT_FALSE(handler.reportFlag);
    handler.reportFlag = true;
    EXPECT_TRUE(CrashHandler::instance().reportFlag.load());
    handler.reportFlag = false;
}

TEST(SystemInformation, FormatsTheNumbersInMegabytes)
{
    constexpr std::uint64_t GiB = std::uint64_t(1) << 30;
    const common::platform::SystemFacts facts{QStringLiteral("x86_64"), 8, 16 * GiB, 4 * GiB,
                                              300 * (std::uint64_t(1) << 20) + 5};
    EXPECT_EQ(CrashHandler::formatSystemInformation(facts),
              "Processor: x86_64 - 8 cores\nMemory: 12288MB of 16384MB used (75%)\n"
              "        300MB by Vantrel");

    static const QRegularExpression live(QStringLiteral(
        "^Processor: (x86_64|x86|unknown) - [1-9][0-9]* cores\nMemory: [0-9]+MB of [1-9][0-9]*MB "
        "used \\([0-9]+%\\)\n        [0-9]+MB by Vantrel$"));
    EXPECT_TRUE(live.match(CrashHandler::systemInformation()).hasMatch())
        << CrashHandler::systemInformation().toStdString();
}

} // namespace
