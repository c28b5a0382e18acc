// The committed command reference (docs/commands.md) against the registry it
// is written from.
#include "docs/command_reference.h"
#include "parser/register_commands.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

namespace {

const char* const kRegenerate = "docs/commands.md is out of date: run "
                                "`cmake --build build --target update-commands-doc` and commit it";

QString committedReference()
{
    QFile file(QStringLiteral(VX_TESTS_DIR "/../docs/commands.md"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

TEST(CommandReference, EveryFiledCommandWithABodyHasAnEntry)
{
    const QString committed = committedReference();
    ASSERT_FALSE(committed.isEmpty()) << "docs/commands.md is missing";
    for (const coline2::CommandFiling& filing : coline2::commandFilings()) {
        if (!filing.factory) continue;
        const QString name = QString::fromLatin1(filing.nameText).section(QLatin1Char('|'), 0, 0);
        EXPECT_TRUE(committed.contains(QStringLiteral("\n## %1\n").arg(name)))
                << name.toStdString() << " has a body but no entry; " << kRegenerate;
    }
}

TEST(CommandReference, CommittedFileIsWhatTheRegistryWrites)
{
    const QString written = coline2::docs::commandReference();
    EXPECT_TRUE(written.contains(QStringLiteral("\n## calculate-equilibrium\n")));
    EXPECT_FALSE(written.contains(QStringLiteral("\n## write-binary-file\n"))) << "a command without a body";
    EXPECT_TRUE(committedReference() == written) << kRegenerate;
}

} // namespace
