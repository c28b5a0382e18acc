// The directory and busy exports, as a host of libvx_core.so sees them.
#include "vx_core/api/vx_core.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

namespace {

// Every test starts and ends in the same current directory.
class KernelDirectoryExports : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override { QDir::setCurrent(start_); }

    static std::string canonical(const QString& path)
    {
        return QFileInfo(path).canonicalFilePath().toStdString();
    }

    const QString start_ = QDir::currentPath();
    QTemporaryDir dir_;
};

TEST_F(KernelDirectoryExports, WorkingDirectoryFollowsTheCurrentDirectory)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
    const QByteArray target = (dir_.path() + QStringLiteral("/sub")).toUtf8();
    ASSERT_EQ(VXC_SetWorkingDirectoryChar(target.constData()), 1);
    EXPECT_EQ(canonical(QDir::currentPath()), canonical(QString::fromUtf8(target)));
    const std::string stored = VXC_GetWorkingDirectoryChar();
    EXPECT_EQ(stored, QDir::currentPath().toStdString());

    // A relative path is entered from the current directory.
    ASSERT_EQ(VXC_SetWorkingDirectoryChar(".."), 1);
    EXPECT_EQ(canonical(QString::fromUtf8(VXC_GetWorkingDirectoryChar())), canonical(dir_.path()));
}

TEST_F(KernelDirectoryExports, FailedChangesKeepTheWorkingDirectory)
{
    ASSERT_EQ(VXC_SetWorkingDirectoryChar(dir_.path().toUtf8().constData()), 1);
    const std::string before = VXC_GetWorkingDirectoryChar();
    const QByteArray missing = (dir_.path() + QStringLiteral("/missing")).toUtf8();
    // "." stands for the last file's path, and no script file has run.
    for (const char* path : {missing.constData(), "", ".", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(path ? path : "null");
        EXPECT_EQ(VXC_SetWorkingDirectoryChar(path), 0);
        EXPECT_EQ(VXC_GetWorkingDirectoryChar(), before);
        EXPECT_EQ(QDir::currentPath().toStdString(), before);
    }
}

TEST_F(KernelDirectoryExports, GetterTextIsStable)
{
    ASSERT_EQ(VXC_SetWorkingDirectoryChar(dir_.path().toUtf8().constData()), 1);
    const std::string first = VXC_GetWorkingDirectoryChar();
    EXPECT_EQ(std::string(VXC_GetWorkingDirectoryChar()), first);
}

TEST_F(KernelDirectoryExports, ApplicationDirectoryNeedsAPath)
{
    EXPECT_FALSE(VXC_SetApplicationDirectoryChar(""));
    EXPECT_FALSE(VXC_SetApplicationDirectoryChar(nullptr));
    EXPECT_TRUE(VXC_SetApplicationDirectoryChar("relative/app"));
    EXPECT_TRUE(VXC_SetApplicationDirectoryChar(dir_.path().toUtf8().constData()));
}

TEST(BusyExport, IdleWithoutACalculation)
{
    EXPECT_FALSE(VXC_IsBusy());
}

} // namespace
