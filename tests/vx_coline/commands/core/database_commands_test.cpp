// The database commands: opening and reading, name look-up, the database
// listing with its deprecated forms, the defaults listing and the modules.
#include "command_line_fixture.h"

#include "api/vx_core.h"
#include "commands/core/database_commands.h"
#include "database/database_search.h"
#include "defaults/ModelDataCategory.h"
#include "defaults/ModelDataVariable.h"
#include "parser/Context.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <string>

namespace {

using vx::test::CommandLineTest;

constexpr char kSmallDatabase[] = R"($ Fictitious listing test system.
ELEMENT VA   VACUUM  0.0   0.0 0.0 !
ELEMENT A    SOLA   56.0   0.0 0.0 !
ELEMENT B    SOLB   14.0   0.0 0.0 !
TYPE_DEFINITION % SEQ * !
PHASE LIQUID % 1 1 !
CONSTITUENT LIQUID :A,B: !
PHASE SOLA % 1 1 !
CONSTITUENT SOLA :A: !
)";

class DatabaseCommands : public CommandLineTest
{
protected:
    void TearDown() override
    {
        vx::test::clearDefaultsTree(App().defaultsModel);
        CommandLineTest::TearDown();
    }

    QString WriteDatabase(const QString& relative)
    {
        const QString path = dir_.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSmallDatabase);
        return path;
    }

    static std::string Text(std::uint64_t categories = vx::io::Message) { return Written(categories).toStdString(); }

    QTemporaryDir dir_;
};

TEST_F(DatabaseCommands, AFailedOpenLeavesNoDatabaseToList)
{
    EXPECT_EQ(Run(QStringLiteral("open-thermodynamic-database nosuch.tdb")).toStdString(),
              "Can't read thermodynamic database 'nosuch.tdb'");
    EXPECT_NE(printed_.All().find("ERROR when opening database 'nosuch.tdb' ..."), std::string::npos) << printed_.All();
    EXPECT_EQ(Run(QStringLiteral("list-database-contents equilibrium-database")).toStdString(),
              "Can not execute equilibrium-database, No equilibrium database opened!");
    EXPECT_EQ(Run(QStringLiteral("read-thermodynamic-database")).toStdString(), "Can't read thermodyn database");
}

TEST_F(DatabaseCommands, EquilibriumDatabaseListingIsExact)
{
    const QString path = WriteDatabase(QStringLiteral("small.tdb"));
    ASSERT_EQ(Run(QStringLiteral("open-thermodynamic-database ") + path), QString());
    Output().clear();
    EXPECT_EQ(Run(QStringLiteral("list-database-contents equilibrium-database")), QString());
    EXPECT_EQ(Text(), "equilibrium database file: " + path.toStdString() +
                              "\n# of elements in database: 3\n\nVA\nA\nB\n\n# of phases in database: 2\n\nLIQUID\nSOLA\n");
}

TEST_F(DatabaseCommands, DeprecatedWordsPrintTheirNoticeThenWork)
{
    const QString path = WriteDatabase(QStringLiteral("small.tdb"));
    ASSERT_EQ(Run(QStringLiteral("open-thermodynamic-database ") + path), QString());
    Output().clear();
    printed_.Clear();
    EXPECT_EQ(Run(QStringLiteral("list-database-contents equi-database-contents")), QString());
    EXPECT_EQ(printed_.In(vx::io::Error),
              "*** 'equi-database-contents' is deprecated. Consider using 'equilibrium-database' instead. ***\n");
    EXPECT_EQ(Text().rfind("equilibrium database file: ", 0), 0u) << Text();

    struct Case
    {
        const char* word;
        const char* notice;
    };
    const Case cases[] = {
            {"diffusion-database", ""},
            {"physical-database", ""},
            {"diff-database-contents",
             "*** 'diff-database-contents' is deprecated. Consider using 'diffusion-database' instead. ***\n"},
            {"phys-database-contents",
             "*** 'phys-database-contents' is deprecated. Consider using 'physical-database' instead. ***\n"},
    };
    for (const Case& c : cases) {
        Output().clear();
        printed_.Clear();
        EXPECT_EQ(Run(QStringLiteral("list-database-contents ") + QLatin1String(c.word)), QString()) << c.word;
        EXPECT_EQ(Text(), " *** not yet implemented *** \n") << c.word;
        EXPECT_EQ(printed_.In(vx::io::Error), c.notice) << c.word;
    }
}

TEST_F(DatabaseCommands, NamesAreFoundInTheKindsFoldersOnlyAsTyped)
{
    WriteDatabase(QStringLiteral("database/thermodynamic/inmain.tdb"));
    WriteDatabase(QStringLiteral("database/thermodynamic/examples/inexamples.tdb"));
    ASSERT_TRUE(App().SetApplicationDirectory(dir_.path()));

    EXPECT_EQ(Run(QStringLiteral("open-thermodynamic-database inmain.tdb")), QString());
    EXPECT_EQ(QString::fromUtf8(VXC_GetOpenDatabaseFileChar(1)), QStringLiteral("inmain.tdb"));
    EXPECT_EQ(Run(QStringLiteral("open-thermodynamic-database inexamples.tdb")), QString());
    // No extension is added.
    EXPECT_EQ(Run(QStringLiteral("open-thermodynamic-database inmain")).toStdString(),
              "Can't read thermodynamic database 'inmain'");

    for (const QString& candidate : vx::database::databaseSearchCandidates(QStringLiteral("inmain.tdb"), 1))
        EXPECT_FALSE(candidate.contains(QLatin1Char('\\'))) << candidate.toStdString();
}

TEST_F(DatabaseCommands, FileSuggestersListTheirKindsFolderBelowTheCurrentDirectory)
{
    WriteDatabase(QStringLiteral("database/thermodynamic/b.tdb"));
    WriteDatabase(QStringLiteral("database/thermodynamic/A.tdb"));
    WriteDatabase(QStringLiteral("database/diffusion/m.ddb"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    coline2::Coline::instance()->pushContext(coline2::Context(nullptr, nullptr, QString(), false, false));
    const QStringList thermodynamic = coline2::command::o_t_db_s().suggest({}, {});
    const QStringList mobility = coline2::command::r_m_db_s().suggest({}, {});
    const QStringList physical = coline2::command::r_p_db_s().suggest({}, {});
    QDir::setCurrent(previous);
    EXPECT_EQ(thermodynamic, (QStringList{"A.tdb", "b.tdb"}));
    EXPECT_EQ(mobility, QStringList{"m.ddb"});
    EXPECT_EQ(physical, QStringList());
}

TEST_F(DatabaseCommands, ListDefaultsWalksLastRowFirst)
{
    using core::defaults::ModelDataCategory;
    using core::defaults::ModelDataVariable;
    // Without a tree (a host that only initialised the kernel) the listing is empty.
    vx::test::clearDefaultsTree(App().defaultsModel);
    EXPECT_EQ(Run(QStringLiteral("list-defaults")), QString());
    EXPECT_EQ(Text(), "Defaults:\n[end]\n");

    ModelDataCategory a(QStringLiteral("A"));
    auto* x = new ModelDataVariable(QStringLiteral("x"));
    x->setValue(QStringLiteral("1"));
    a.addRow(x);
    ModelDataCategory b(QStringLiteral("B"));
    auto* inner = new ModelDataCategory(QStringLiteral("C"));
    auto* y = new ModelDataVariable(QStringLiteral("y"));
    y->setValue(2.5);
    inner->addRow(y);
    b.addRow(inner);
    App().defaultsModel.addNode(a);
    App().defaultsModel.addNode(b);

    Output().clear();
    EXPECT_EQ(Run(QStringLiteral("list-defaults")), QString());
    // The root's own line is empty.
    EXPECT_EQ(Text(), "Defaults:\n\nB\nB/C\nB/C/y = 2.5\nA\nA/x = 1\n[end]\n");
}

TEST_F(DatabaseCommands, ListModulesEndsWithAnEmptyLine)
{
    EXPECT_EQ(Run(QStringLiteral("list-modules")), QString());
    const std::string text = Text();
    // Each module once: the listing is written once per line.
    for (const std::string module : {"[Module: core]\n", "[Module: region]\n"}) {
        const std::size_t first = text.find(module);
        EXPECT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.find(module, first + 1), std::string::npos) << text;
    }
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}

} // namespace
