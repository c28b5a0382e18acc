// The host programs run as child processes, each with its home and XDG
// folders in a temporary directory and the script folder as its working
// directory.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <locale.h>
#include <utility>
#include <vector>

namespace {

const QString kListingStart = QStringLiteral(" commands available: ");
const QString kQueryEntry = QStringLiteral("\t[Module: core]::query");

struct HostRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

class HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(scripts_.isValid());
        for (const char* folder : {".config", ".cache", ".local/share", "runtime"})
            ASSERT_TRUE(QDir(home_.path()).mkpath(folder));
        QFile(home_.filePath("runtime")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void writeScript(const QString& name, const QByteArray& content) const
    {
        QFile file(scripts_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // `environment` entries replace the inherited ones.
    HostRun run(const QString& program, const QStringList& arguments,
                const std::vector<std::pair<QString, QString>>& environment = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home_.path());
        env.insert("XDG_CONFIG_HOME", home_.filePath(".config"));
        env.insert("XDG_CACHE_HOME", home_.filePath(".cache"));
        env.insert("XDG_DATA_HOME", home_.filePath(".local/share"));
        env.insert("XDG_RUNTIME_DIR", home_.filePath("runtime"));
        for (const auto& [name, value] : environment) env.insert(name, value);

        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(scripts_.path());
        process.start(program, arguments);
        HostRun result;
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << program.toStdString() << " did not end normally";
            return result;
        }
        result.exitCode = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    HostRun runVx(const QStringList& arguments, const std::vector<std::pair<QString, QString>>& environment = {}) const
    {
        return run(QStringLiteral(VX_RUN_PATH), arguments, environment);
    }

    static QString appDir() { return QFileInfo(QStringLiteral(VX_RUN_PATH)).absolutePath(); }

    QTemporaryDir home_;
    QTemporaryDir scripts_;
};

::testing::AssertionResult holdsOneListing(const QString& out, int expected = 1)
{
    const int listings = static_cast<int>(out.count(kListingStart));
    if (listings != expected || out.count(kQueryEntry) != expected)
        return ::testing::AssertionFailure() << "expected " << expected << " listing(s) in:\n" << out.toStdString();
    return ::testing::AssertionSuccess();
}

TEST_F(HostTest, CHostStartsTwiceWithoutSinkAndRunsScript)
{
    writeScript("listing.vxs", "$ list the query command\nquery filter=query\n");
    const HostRun result = run(QStringLiteral(VX_C_HOST_PATH), {appDir(), "listing.vxs"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(holdsOneListing(result.out));
}

TEST_F(HostTest, VxRunRunsEveryScriptInOrder)
{
    writeScript("first.vxs", "query filter=query\n");
    writeScript("Second.VXS", "$ found without its extension and in another case\nquery filter=query\n");
    const HostRun result = runVx({"first.vxs", "second"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(holdsOneListing(result.out, 2));
    EXPECT_FALSE(result.err.contains("vx_run:")) << result.err.toStdString();
}

TEST_F(HostTest, FailingLineEndsTheRunWithExitOne)
{
    writeScript("bad.vxs", "query filter=query\nno-such-command now\nquery filter=query\n");
    writeScript("after.vxs", "query filter=query\n");
    const HostRun result = runVx({"bad.vxs", "after.vxs"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(holdsOneListing(result.out)) << "lines after the failure ran";
    EXPECT_TRUE(result.err.contains("bad.vxs:2: unknown command 'no-such-command'")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("\n    no-such-command now\n")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("vx_run: script 'bad.vxs' ended with code 1\n")) << result.err.toStdString();
}

TEST_F(HostTest, MissingScriptEndsWithCode51)
{
    const HostRun result = runVx({"--quiet", "missing"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("vx_run: script 'missing' ended with code 51\n")) << result.err.toStdString();
}

TEST_F(HostTest, UsageErrorsExitWithTwo)
{
    writeScript("ok.vxs", "query filter=query\n");
    const std::vector<QStringList> cases = {{}, {"--quiet"}, {"--app-dir"}, {"--verbose", "ok.vxs"}};
    for (const QStringList& arguments : cases) {
        const HostRun result = runVx(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.contains("usage: vx_run")) << arguments.join(' ').toStdString();
        EXPECT_FALSE(result.out.contains(kListingStart)) << arguments.join(' ').toStdString();
    }
}

TEST_F(HostTest, RunsUnderAUserLocale)
{
    // German when it is installed (decimal comma), else a UTF-8 locale other
    // than the test's own.
    QString locale = QStringLiteral("C.UTF-8");
    if (locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr)) {
        freelocale(german);
        locale = QStringLiteral("de_DE.UTF-8");
    }
    writeScript("listing.vxs", "query filter=query\n");
    const HostRun result = runVx({"--app-dir", appDir(), "listing.vxs"},
                                 {{"LANG", locale}, {"LC_ALL", QString()}, {"LC_NUMERIC", QString()}});
    EXPECT_EQ(result.exitCode, 0) << locale.toStdString() << ": " << result.err.toStdString();
    EXPECT_TRUE(holdsOneListing(result.out)) << locale.toStdString();
}

} // namespace
