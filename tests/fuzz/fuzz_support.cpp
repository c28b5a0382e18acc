#include "fuzz_support.h"

#include "common/Application.h"
#include "common/CSettings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace vx::fuzz {

namespace {

std::filesystem::path& home()
{
    static std::filesystem::path path;
    return path;
}

} // namespace

void initEngine()
{
    static bool done = false;
    if (done) return;
    done = true;
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "vx-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    home() = tmpl;
    const fs::path config = home() / ".config", cache = home() / ".cache", data = home() / ".local/share",
                   runtime = home() / "runtime";
    for (const auto& d : {config, cache, data, runtime}) fs::create_directories(d);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char name[] = "vx_fuzz";
    static char* argv[] = {name, nullptr};
    // Lives to the end of the process, as the engine's thread.
    new Application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
}

QString scratchDir()
{
    static const QString dir = [] {
        const QString path = QString::fromStdString((home() / "scratch").string());
        QDir().mkpath(path);
        return path;
    }();
    return dir;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(bytes) == bytes.size();
}

void removeHome()
{
    CSettings::instance()->sync();
    std::error_code ec;
    if (!home().empty()) std::filesystem::remove_all(home(), ec);
}

} // namespace vx::fuzz
