// The core application object: flags, status, callbacks, the Python store,
// the kernel start-up and the defaults files.
#include "../gibbs/gibbs_fixture.h"

#include "api/export_guard.h"
#include "api/vx_core.h"
#include "defaults/ModelDataCategory.h"
#include "defaults/Serializer.h"
#include "parser/Coline.h"

#include "Application.h"
#include "CSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>

#include <gmock/gmock.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vx::test {
namespace {


// Leaves the defaults tree empty: the other suites of the program expect
// no defaults to be loaded.
class CoreAppTest : public GibbsTest
{
protected:
    void TearDown() override
    {
        ClearTree();
        GibbsTest::TearDown();
    }

    static void ClearTree()
    {
        clearDefaultsTree(App().defaultsModel);
    }
};

// ---- flags -----------------------------------------------------------------

TEST_F(CoreAppTest, SetFlagAnswersWhetherAnyBitOfTheMaskIsSetAfterwards)
{
    struct Case
    {
        std::uint32_t before;
        int mask;
        bool on;
        bool answer;
        std::uint32_t after;
    };
    const Case cases[] = {
        {0x0, 0x0, true, false, 0x0},         // an empty mask is never set
        {0x6, 0x0, false, false, 0x6},
        {0x0, 0x4, true, true, 0x4},
        {0x6, 0x4, false, false, 0x2},        // clearing answers false
        {0x10006, 0x10004, true, true, 0x10006},
    };
    for (const Case& c : cases) {
        App().flags = c.before;
        EXPECT_EQ(VXC_SetFlag(c.mask, c.on), c.answer) << std::hex << c.before << " " << c.mask;
        EXPECT_EQ(App().flags, c.after) << std::hex << c.before << " " << c.mask;
    }
}

TEST_F(CoreAppTest, IsFlagSetAnswersTrueWhenAnyBitOfTheMaskIsSet)
{
    App().flags = 0x10000;
    EXPECT_TRUE(VXC_IsFlagSet(0x10004));
    EXPECT_FALSE(VXC_IsFlagSet(0x6));
    EXPECT_FALSE(VXC_IsFlagSet(0));
}

TEST_F(CoreAppTest, StopRequestHoldsUntilCleared)
{
    EXPECT_FALSE(VXC_IsStopActivity());
    EXPECT_TRUE(VXC_StopCurrentActivity());
    EXPECT_TRUE(VXC_IsStopActivity());
    EXPECT_TRUE(VXC_IsStopActivity());
    EXPECT_TRUE(VXC_ClearStopActivity());
    EXPECT_FALSE(VXC_IsStopActivity());
}

TEST_F(CoreAppTest, PauseCallsChangeNothing)
{
    EXPECT_EQ(VXC_PauseThreads(), 1);
    EXPECT_FALSE(VXC_IsPaused());
    EXPECT_EQ(VXC_ResumeThreads(), 1);
    EXPECT_FALSE(VXC_IsPaused());
    EXPECT_TRUE(VXC_SetRemoteControlMode(true));
    EXPECT_TRUE(App().remoteControlMode);
    EXPECT_FALSE(VXC_SetRemoteControlMode(false));
    EXPECT_FALSE(App().remoteControlMode);
}

// ---- status, errors, echo ---------------------------------------------------

TEST_F(CoreAppTest, LastStatusComesBackWholeInUtf8)
{
    // 13 characters, 16 bytes: a copy sized by characters would cut it.
    const QString status = QStringLiteral("Glühen bei 500 °C ✓");
    App().SetLastStatusText(status);
    const std::unique_ptr<char[]> text(VXC_GetLastStatus());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(QByteArray(text.get()), status.toUtf8());
}

TEST_F(CoreAppTest, LastErrorIsTheEmptyTextUntilOneIsRecorded)
{
    const char* text = VXC_GetLastError();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
}

TEST_F(CoreAppTest, ReportErrorPrintsTheTextUnchangedAndNothingForAnEmptyText)
{
    App().ReportError("");
    App().ReportError(nullptr);
    App().ReportErrorQString(QString());
    EXPECT_EQ(printed_.All(), "");
    App().ReportError("Gibbs: failure\n");
    EXPECT_EQ(printed_.In(vx::io::Error), "Gibbs: failure\n");
}

TEST_F(CoreAppTest, EchoSwitchReachesTheCommandEngine)
{
    EXPECT_TRUE(VXC_SetEcho(0));
    EXPECT_EQ(VXC_IsEcho(), 0);
    EXPECT_FALSE(coline2::Coline::instance()->isEcho());
    EXPECT_TRUE(VXC_SetEcho(7));
    EXPECT_EQ(VXC_IsEcho(), 1);
}

TEST_F(CoreAppTest, NullPlainPhaseHandleGivesTheFailureValueAndAnError)
{
    // An export over a plain phase handle must not let the handle's check
    // escape to a C host.
    const int result = vx::api::guardedExport("VXC_GetPhaseIndex", -1, [] {
        const common::null::Checker<CVXPhase> phase(nullptr);
        return phase->CreationIndex;
    });
    EXPECT_EQ(result, -1);
    EXPECT_NE(printed_.In(vx::io::Error).find("invalid phase\n"), std::string::npos) << printed_.All();
}

// ---- signals, properties, callbacks ------------------------------------------

TEST_F(CoreAppTest, SelectingTheAnnouncedNodeAgainEmitsNothing)
{
    int emitted = 0;
    const auto connection = QObject::connect(&App(), &CVX_coreApp::aktNodeChanged, [&] { ++emitted; });
    App().SetActiveNode(nullptr);
    EXPECT_EQ(emitted, 0);
    QObject::disconnect(connection);
}

TEST_F(CoreAppTest, ConditionalCommandsOfACopyOutliveTheReplacedList)
{
    int emitted = 0;
    const auto connection =
        QObject::connect(&App(), &CVX_coreApp::conditionalCommandsChanged, [&] { ++emitted; });
    CVXConditionalCommand command;
    command.condition = "T$c<500";
    command.command = "stop";
    App().setProperty("conditionalCommands", QVariant::fromValue(QList<CVXConditionalCommand>{command}));
    const QList<CVXConditionalCommand> copy = App().conditionalCommands();
    App().setConditionalCommands({});
    EXPECT_EQ(emitted, 2);
    ASSERT_EQ(copy.size(), 1);
    EXPECT_STREQ(copy.front().conditionText(), "T$c<500");
    EXPECT_STREQ(copy.front().commandText(), "stop");
    EXPECT_EQ(CVXConditionalCommand{}.conditionText(), nullptr);
    EXPECT_TRUE(App().conditionalCommands().isEmpty());
    QObject::disconnect(connection);
}

TEST_F(CoreAppTest, CountPropertiesNotifyAlsoWithoutAChange)
{
    int errors = 0;
    const auto connection = QObject::connect(&App(), &CVX_coreApp::errorCountChanged, [&] { ++errors; });
    App().setProperty("errorCount", 0);
    App().setProperty("errorCount", 0);
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(App().property("errorCount").toInt(), 0);
    QObject::disconnect(connection);
}

int bufferCalls = 0;
int lastBuffer = -1;
void countBufferCall(int index)
{
    ++bufferCalls;
    lastBuffer = index;
}

TEST_F(CoreAppTest, RepeatedStartUpsRelayEachBufferSignalOnce)
{
    VXC_InitializeKernel(false);
    VXC_InitializeKernel(false);
    App().ConnectBufferRelays();
    bufferCalls = 0;
    App().bufferAppendCallbacks = {nullptr, &countBufferCall}; // a freed slot is skipped
    emit App().bufferDataAppended(3);
    EXPECT_EQ(bufferCalls, 1);
    EXPECT_EQ(lastBuffer, 3);
    emit App().bufferDataChanged(3); // no changed-callback registered
    EXPECT_EQ(bufferCalls, 1);
}

TEST_F(CoreAppTest, TearDownAtExitRunsWithTheApplicationsSignalsBlocked)
{
    // The framework announces every object's destruction regardless; while
    // the default system goes, the application itself must already be mute.
    const auto exitWithReceiver = [] {
        QObject::connect(&App().defaultGibbs, &QObject::destroyed, [] {
            std::fputs(App().signalsBlocked() ? "application muted\n" : "application still signalling\n", stderr);
        });
        std::exit(0);
    };
    EXPECT_EXIT(exitWithReceiver(), ::testing::ExitedWithCode(0), ::testing::HasSubstr("application muted"));
}

// ---- Python scripts --------------------------------------------------------

TEST_F(CoreAppTest, PythonScriptsAreKeptOncePerTextUnderTheRawMd5Digest)
{
    App().StorePythonScript("abc");
    App().StorePythonScript("abc");
    ASSERT_EQ(App().pythonScripts.size(), 1);
    // RFC 1321 test suite: MD5("abc").
    EXPECT_EQ(App().pythonScripts.constBegin().key(), QByteArray::fromHex("900150983cd24fb0d6963f7d28e17f72"));
    App().StorePythonScript("abd");
    EXPECT_EQ(App().pythonScripts.size(), 2);
    EXPECT_EQ(App().pythonScripts.value(QByteArray::fromHex("900150983cd24fb0d6963f7d28e17f72")), "abc");
}

// ---- kernel start-up ---------------------------------------------------------

TEST_F(CoreAppTest, StartUpTwiceLeavesNoDataNodesOrCounts)
{
    ASSERT_TRUE(ReadText(QByteArray(kGibbsTestElements) +
                         "PHASE BCC_A2 % 1 1 !\nCONSTITUENT BCC_A2 :CR,FE: !\n"
                         "PARAMETER G(BCC_A2,FE;0) 298.15 -1000; 6000 N !\n"));
    ASSERT_TRUE(App().IsFlagSet(CVX_coreApp::SystemLinked));
    App().StorePythonScript("print(1)");
    App().setConditionalCommands({CVXConditionalCommand{}});
    App().setErrorCount(3);
    App().setWarningCount(2);

    for (int run = 0; run < 2; ++run) {
        EXPECT_TRUE(VXC_InitializeKernel(false));
        EXPECT_EQ(App().flags, 0u);
        EXPECT_TRUE(Phases().empty());
        EXPECT_EQ(App().dataMgr.GetNumElements(), 0);
        EXPECT_EQ(App().nodeMgr.GetNumNodeGroups(), 0);
        EXPECT_EQ(App().currentGibbs, &App().defaultGibbs);
        EXPECT_TRUE(App().pythonScripts.isEmpty());
        EXPECT_TRUE(App().conditionalCommands().isEmpty());
        EXPECT_EQ(App().errorCount(), 0);
        EXPECT_EQ(App().warningCount(), 0);
        EXPECT_EQ(App().GetWorkingDirectory(), QDir::currentPath());
    }
}

TEST_F(CoreAppTest, BannersOnlyWhenVerbose)
{
    VXC_InitializeKernel(false);
    EXPECT_EQ(printed_.All(), "");

    VXC_InitializeKernel(true);
    const QString text = QString::fromStdString(printed_.In(vx::io::Message));
    const QString built = QStringLiteral(", built [A-Z][a-z]{2} [ \\d]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d\n");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Solver version 2\\.1") + built +
                                   QStringLiteral("Vantrel kernel version 4\\.20") + built + QStringLiteral("$"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
}

TEST_F(CoreAppTest, StartUpWithAPathSetsTheApplicationDirectoryAndWithoutKeepsIt)
{
    const QString before = App().GetApplicationDirectory();
    VXC_InitializeKernelPathConst(dir_.path().toUtf8().constData(), false);
    EXPECT_EQ(QString::fromUtf8(VXC_GetApplicationDirectoryChar()), dir_.path());
    VXC_InitializeKernel(false);
    EXPECT_EQ(App().GetApplicationDirectory(), dir_.path());
    App().SetApplicationDirectory(before.isEmpty() ? QDir::currentPath() : before);
}

TEST_F(CoreAppTest, ModulesStartAfterTheKernel)
{
    App().flags = 0x4;
    EXPECT_TRUE(VXC_InitializeModules(0));
    EXPECT_EQ(App().flags, 0u);
    EXPECT_EQ(printed_.All(), "");
}

TEST_F(CoreAppTest, ExternalStartUpTwiceKeepsTheOneApplicationAndTheCNumbers)
{
    QCoreApplication* const host = QCoreApplication::instance();
    const QString repository = QDir(QStringLiteral(VX_TESTS_DIR "/..")).absolutePath();
    for (int run = 0; run < 2; ++run) {
        printed_.Clear();
        EXPECT_TRUE(VXC_InitializeExternalConstChar(repository.toUtf8().constData(), false));
        EXPECT_EQ(QCoreApplication::instance(), host);
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        // The registry, the kernel and the shipped defaults all came up.
        EXPECT_FALSE(coline2::Coline::instance()->modules(1).isEmpty());
        EXPECT_EQ(App().GetApplicationDirectory(), repository);
        EXPECT_NE(printed_.In(vx::io::Message).find("Vantrel defaults file (/preset/defaults.txt) version "),
                  std::string::npos);
    }
}

// ---- defaults files --------------------------------------------------------------

class DefaultsTest : public CoreAppTest
{
protected:
    void SetUp() override
    {
        CoreAppTest::SetUp();
        savedApplicationDirectory_ = App().GetApplicationDirectory();
        savedUserDirectory_ = CSettings::instance()->value(QStringLiteral("UserDataDirectory"));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("app/preset")));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("user/preset")));
        App().SetApplicationDirectory(dir_.filePath(QStringLiteral("app")));
        CSettings::instance()->setValue(QStringLiteral("UserDataDirectory"), dir_.filePath(QStringLiteral("user")));
        ClearTree();
    }
    void TearDown() override
    {
        App().SetApplicationDirectory(savedApplicationDirectory_.isEmpty() ? QDir::currentPath()
                                                                            : savedApplicationDirectory_);
        CSettings::instance()->setValue(QStringLiteral("UserDataDirectory"), savedUserDirectory_);
        CoreAppTest::TearDown();
    }

    void WriteDefaults(const QByteArray& text) { writeFile(dir_.filePath(QStringLiteral("app/preset/defaults.txt")), text); }
    void WriteUserDefaults(const QByteArray& text)
    {
        writeFile(dir_.filePath(QStringLiteral("user/preset/user_defaults.txt")), text);
    }
    static std::string Value(const char* path, const char* name)
    {
        const std::unique_ptr<char[]> text(App().GetDefaultValue(path, name));
        return text ? std::string(text.get()) : std::string("<null>");
    }

    static constexpr const char* kDefaults = "[global]\nfile_date = 2026-03-01\n[global\\FE]\nstep_start = 1200\n"
                                             "step_stop = 400\n";
    static constexpr const char* kMissingUserFile =
        "*** warning *** Could not open Vantrel user defaults file (/preset/user_defaults.txt)\n"
        "To avoid this warning message, rename the file \"user_defaults_template.txt\" in the\n"
        "path_to_vantrel/preset directory to \"user_defaults.txt\"\n";

    QString savedApplicationDirectory_;
    QVariant savedUserDirectory_;
};

TEST_F(DefaultsTest, WithoutUserFileTheVersionAndThreeWarningsArePrinted)
{
    WriteDefaults(kDefaults);
    EXPECT_EQ(ReadDefaultsSettings(App()), 1);
    EXPECT_EQ(printed_.In(vx::io::Message), "Vantrel defaults file (/preset/defaults.txt) version 2026-03-01\n\n");
    EXPECT_EQ(printed_.In(vx::io::Warning), kMissingUserFile);
    EXPECT_EQ(printed_.In(vx::io::Error), "");
    EXPECT_EQ(Value("global\\fe", "STEP_START"), "1200");
}

TEST_F(DefaultsTest, UserFileOverridesAndAddsValues)
{
    WriteDefaults(kDefaults);
    WriteUserDefaults("[global\\FE]\nstep_start = 1000\n[global\\NI]\ntaylor_factor = 3.06\nname = Glühen\n");
    EXPECT_EQ(ReadDefaultsSettings(App()), 1);
    EXPECT_EQ(Value("global\\FE", "step_start"), "1000");
    EXPECT_EQ(Value("global\\FE", "step_stop"), "400");
    EXPECT_EQ(Value("global\\NI", "taylor_factor"), "3.06");
    EXPECT_EQ(Value("global\\NI", "name"), "Glühen");
    const QString userFile = QDir::toNativeSeparators(dir_.filePath(QStringLiteral("user/preset/user_defaults.txt")));
    EXPECT_NE(printed_.In(vx::io::Message).find("Read user defaults from " + userFile.toStdString() + "\n"),
              std::string::npos);
    EXPECT_EQ(printed_.In(vx::io::Warning), "");
}

TEST_F(DefaultsTest, UserFileOfTheApplicationIsTheFallback)
{
    WriteDefaults(kDefaults);
    writeFile(dir_.filePath(QStringLiteral("app/preset/user_defaults.txt")), "[global\\FE]\nstep_stop = 500\n");
    EXPECT_EQ(ReadDefaultsSettings(App()), 1);
    EXPECT_EQ(Value("global\\FE", "step_stop"), "500");
}

TEST_F(DefaultsTest, MissingVersionIsReportedAndTheUserFileStillRead)
{
    WriteDefaults("[global\\FE]\nstep_start = 1200\n");
    WriteUserDefaults("[global\\FE]\nstep_start = 900\n");
    EXPECT_EQ(ReadDefaultsSettings(App()), 1);
    EXPECT_EQ(printed_.In(vx::io::Error), "*** error *** Could not retrieve Vantrel defaults file version\n");
    EXPECT_EQ(Value("global\\FE", "step_start"), "900");
}

TEST_F(DefaultsTest, SyntaxErrorOfTheUserFileKeepsTheDefaults)
{
    WriteDefaults(kDefaults);
    WriteUserDefaults("[global\\FE]\nthis line has no equals sign\n");
    EXPECT_EQ(ReadDefaultsSettings(App()), 1);
    const std::string errors = printed_.In(vx::io::Error);
    const std::string head = "*** error *** Could not open Vantrel user defaults file (/preset/user_defaults.txt)\n"
                             "*** error *** because there was a syntax error: \n";
    ASSERT_EQ(errors.substr(0, head.size()), head);
    EXPECT_NE(errors.find("user_defaults.txt:2:", head.size()), std::string::npos) << errors;
    EXPECT_EQ(errors.back(), '\n');
    EXPECT_EQ(Value("global\\FE", "step_start"), "1200");
}

TEST_F(DefaultsTest, MissingDefaultsFileIsAnUnexpectedError)
{
    EXPECT_EQ(ReadDefaultsSettings(App()), 0);
    EXPECT_EQ(printed_.In(vx::io::Error).rfind("*** unexpected error *** ", 0), 0u) << printed_.All();
    printed_.Clear();
    // Still nothing loaded: a look-up tries again and then gives up.
    EXPECT_EQ(Value("global", "file_date"), "<null>");
    EXPECT_NE(printed_.In(vx::io::Warning).find("*** warning *** no defaults file loaded\n"), std::string::npos);
}

TEST_F(DefaultsTest, LookUpReadsAnEmptyTreeFirstAndAnswersNullQuietly)
{
    WriteDefaults(kDefaults);
    EXPECT_EQ(Value("global", "file_date"), "2026-03-01");
    printed_.Clear();
    EXPECT_EQ(Value("global", "no_such_value"), "<null>");
    EXPECT_EQ(Value("global", "FE"), "<null>"); // a category, not a variable
    EXPECT_EQ(Value("nowhere", "file_date"), "<null>");
    EXPECT_EQ(printed_.All(), "");
}

TEST_F(DefaultsTest, SettingsValueReadsTheStoreOnceAndAnswersEmptyForUnknownKeys)
{
    {
        QSettings store(QStringLiteral("Vantrel"), QString::fromLatin1(Application::ApplicationName));
        store.setValue(QStringLiteral("vxg/console/tree_display"), QStringLiteral("true"));
        store.sync();
    }
    EXPECT_STREQ(VXC_GetSettingsValue("vxg/console", "tree_display"), "true");
    EXPECT_STREQ(VXC_GetSettingsValue("vxg/console", "no_such_key"), "");
    EXPECT_STREQ(VXC_GetSettingsValue("no/such/group", "tree_display"), "");
    EXPECT_STREQ(VXC_GetSettingsValue(nullptr, nullptr), "");
}

} // namespace
} // namespace vx::test
