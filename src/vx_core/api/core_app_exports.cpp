// The exports over the core application object's flags, status and echo.
#include "api/export_guard.h"
#include "api/vx_core.h"
#include "app/CVX_coreApp.h"
#include "io/command_runner.h"

#include <cstring>
#include <memory>

bool VXC_IsFlagSet(int mask)
{
    return vx::api::guardedExport("VXC_IsFlagSet", false,
                                  [&] { return CVX_coreApp::instance().IsFlagSet(static_cast<std::uint32_t>(mask)); });
}

bool VXC_SetFlag(int mask, bool on)
{
    return vx::api::guardedExport("VXC_SetFlag", false,
                                  [&] { return CVX_coreApp::instance().SetFlag(static_cast<std::uint32_t>(mask), on); });
}

bool VXC_StopCurrentActivity()
{
    CVX_coreApp::instance().SetStopRequested(true);
    return true;
}

bool VXC_ClearStopActivity()
{
    CVX_coreApp::instance().SetStopRequested(false);
    return true;
}

bool VXC_IsPaused()
{
    return CVX_coreApp::instance().paused;
}

int VXC_PauseThreads()
{
    return 1;
}

int VXC_ResumeThreads()
{
    return 1;
}

bool VXC_SetRemoteControlMode(bool on)
{
    CVX_coreApp::instance().remoteControlMode = on;
    return on;
}

char* VXC_GetLastStatus()
{
    return vx::api::guardedExport("VXC_GetLastStatus", static_cast<char*>(nullptr), [] {
        const QByteArray text = CVX_coreApp::instance().GetLastStatusText().toUtf8();
        auto copy = std::make_unique<char[]>(static_cast<size_t>(text.size()) + 1);
        std::memcpy(copy.get(), text.constData(), static_cast<size_t>(text.size()) + 1);
        return copy.release();
    });
}

const char* VXC_GetLastError()
{
    return CVX_coreApp::instance().lastError.constData();
}

bool VXC_SetEcho(int on)
{
    return vx::api::guardedExport("VXC_SetEcho", true, [&] {
        if (const auto setEcho = vx::io::commandRunner().setEcho) setEcho(on != 0);
        return true;
    });
}

int VXC_IsEcho()
{
    return vx::api::guardedExport("VXC_IsEcho", 0, [] {
        const auto isEcho = vx::io::commandRunner().isEcho;
        return isEcho && isEcho() ? 1 : 0;
    });
}

const char* VXC_GetSettingsValue(const char* category, const char* name)
{
    return vx::api::guardedExport("VXC_GetSettingsValue", static_cast<const char*>(""), [&] {
        return CVX_coreApp::instance().GetSettingsValueUtf8(category, name);
    });
}
