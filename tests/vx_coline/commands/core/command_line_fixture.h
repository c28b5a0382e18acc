#pragma once

// Command lines run through the process-wide engine against the default Gibbs
// system of a freshly reset kernel.

#include "../../../vx_core/gibbs/gibbs_fixture.h"

#include "api/vx_core.h"
#include "io/buffer_sink.h"
#include "parser/Coline.h"
#include "parser/register_commands.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>

namespace vx::test {

// The shipped lead-tin database (LIQUID, FCC_A1, BCT_A5).
inline const char* const kShippedPbSn = VX_TESTS_DIR "/../database/thermodynamic/PbSn.tdb";

class CommandLineTest : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        coline2::registerCommands();
        coline2::Coline::instance()->clearContexts();
        Output().clear();
    }

    void TearDown() override
    {
        coline2::Coline::instance()->clearContexts();
        GibbsTest::TearDown();
    }

    // One sink for every line of the program: the engine's line forwarder
    // keeps pointing at the last sink it was given.
    static vx::io::BufferSink& Output()
    {
        static vx::io::BufferSink* sink = [] {
            auto* buffer = new vx::io::BufferSink("command-line-test");
            buffer->setCategory(vx::io::AllCategories);
            return buffer;
        }();
        return *sink;
    }

    // Runs the line; the message of the error that stops it, else an empty
    // text.
    static QString Run(const QString& line)
    {
        try {
            coline2::Coline::instance()->execute(line, 0, &Output(), false, false);
        } catch (const common::exc::Exception& e) {
            return QString::fromStdString(e.message());
        }
        return {};
    }

    // The text the lines wrote to their sink in the given categories.
    static QString Written(std::uint64_t categories = vx::io::Message)
    {
        QString text;
        for (const vx::io::BufferSink::Line& line : Output().lines())
            if (line.category & categories) text += line.text;
        return text;
    }

    // Opens and reads the shipped lead-tin database with PB as reference.
    void ReadPbSn()
    {
        ASSERT_TRUE(Read(QString::fromUtf8(kShippedPbSn), {"VA", "PB", "SN"}, "PB")) << printed_.All();
    }

    // The engine states that the guards of the command bodies tell apart.
    // ReadNotLinked: read, with the linked bit cleared again (as a failed
    // link leaves it), so the third guard of a body can be reached.
    enum class EngineState { NothingOpen, OpenNotRead, ReadNotLinked, Linked };

    // One line run in a state, and the error it must stop with.
    struct GuardCase
    {
        EngineState state;
        const char* line;
        const char* error;
    };

    // A reset kernel brought into the state with the shipped database.
    void Enter(EngineState state)
    {
        App().ResetKernel();
        if (state == EngineState::OpenNotRead)
            ASSERT_TRUE(App().dataMgr.OpenDatabaseFile(QString::fromUtf8(kShippedPbSn), CVXDataMgr::Thermodynamic));
        if (state == EngineState::Linked || state == EngineState::ReadNotLinked) ReadPbSn();
        if (state == EngineState::ReadNotLinked) App().SetFlag(CVX_coreApp::SystemLinked, false);
    }
};

// Scripts run the way vx_run runs them (VXCOL_RunScriptFileChar), after
// what a host's start-up does before its first script.
class ScriptTest : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        coline2::registerCommands();
        coline2::Coline::instance()->clearContexts();
        ASSERT_TRUE(VXC_InitializeKernel(false));
    }

    // Writes the lines as a script into the scratch folder and runs it.
    int RunScript(const QStringList& lines)
    {
        const QString path = dir_.filePath("case.vxs");
        writeFile(path, (lines.join('\n') + '\n').toUtf8());
        return VXCOL_RunScriptFileChar(path.toUtf8().constData());
    }
};

} // namespace vx::test
