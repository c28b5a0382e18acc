#include "commands/command_guards.h"

#include "api/vx_core.h"
#include "app/CVX_coreApp.h"
#include "parser/Coline.h"
#include "parser/Command.h"
#include "parser/Context.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace coline2 {
namespace {

constexpr int kGibbsLinked = 0x10000;

TEST(GibbsBarrierTest, RefusesWithoutALinkedGibbsSystemAndDropsTheLine)
{
    const bool wasLinked = VXC_IsFlagSet(kGibbsLinked);
    Command command(QStringLiteral("edit-something"));
    Context context(nullptr, nullptr, QStringLiteral("context"), false, false);

    VXC_SetFlag(kGibbsLinked, false);
    QStringList rest{"a", "b"};
    try {
        command::gibbsBarrier(Coline::instance(), &command, rest, context);
        ADD_FAILURE() << "no GibbsBarrierError";
    } catch (const common::exc::GibbsBarrierError& error) {
        EXPECT_STREQ(error.what(), "Can not execute edit-something, Gibbs system not linked");
    }
    EXPECT_TRUE(rest.isEmpty());

    VXC_SetFlag(kGibbsLinked, true);
    rest = {"a", "b"};
    EXPECT_NO_THROW(command::gibbsBarrier(Coline::instance(), &command, rest, context));
    EXPECT_EQ(rest, QStringList({"a", "b"}));
    VXC_SetFlag(kGibbsLinked, wasLinked);
}

// Runs in a fresh folder as the process's current directory.
class SuggestionDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir::setCurrent(folder_.path()));
        for (const char* name : {"a.vxb", "B.VXB", "c.vxw"}) touch(QString::fromLatin1(name));
        ASSERT_TRUE(QDir().mkdir(QStringLiteral("x.vxb")));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    static void touch(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    static QStringList listed(int kind) { return command::suggestionDirectory(kind).entryList(); }

    const QString previous_ = QDir::currentPath();
    QTemporaryDir folder_;
};

TEST_F(SuggestionDirectoryTest, BinaryStateFilesIgnoreCaseAndFolders)
{
    EXPECT_EQ(listed(5), QStringList({"a.vxb", "B.VXB"}));
    EXPECT_EQ(listed(0), QStringList({"a.vxb", "B.VXB", "c.vxw"}));
    for (int kind : {7, -1}) EXPECT_EQ(listed(kind), listed(0)) << kind;
}

TEST_F(SuggestionDirectoryTest, SubfoldersOfTheCurrentDirectory)
{
    EXPECT_TRUE(listed(1).isEmpty());
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("database/thermodynamic")));
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("scripts")));
    touch(QStringLiteral("database/thermodynamic/steel.tdb"));
    touch(QStringLiteral("scripts/run.vxs"));
    EXPECT_EQ(listed(1), QStringList{"steel.tdb"});
    EXPECT_TRUE(listed(2).isEmpty());
    EXPECT_EQ(listed(4), QStringList{"run.vxs"});
}

TEST_F(SuggestionDirectoryTest, WorkspacesFollowTheStoredWorkingDirectory)
{
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    QFile(working.filePath(QStringLiteral("w.VXW"))).open(QIODevice::WriteOnly);
    QFile(working.filePath(QStringLiteral("other.vxb"))).open(QIODevice::WriteOnly);
    CVX_coreApp& app = CVX_coreApp::instance();
    const QString stored = app.GetWorkingDirectory();
    ASSERT_TRUE(app.SetWorkingDirectory(working.path()));
    // The process moves on, the stored directory stays.
    ASSERT_TRUE(QDir::setCurrent(folder_.path()));
    EXPECT_EQ(listed(6), QStringList{"w.VXW"});
    EXPECT_EQ(listed(5), QStringList({"a.vxb", "B.VXB"}));
    if (!stored.isEmpty()) app.SetWorkingDirectory(stored);
}

} // namespace
} // namespace coline2
