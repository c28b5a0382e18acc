// Shared main of every test program: the process gets a fresh, private home
// and XDG folders, Qt's test mode paths, an application object and the C
// numeric locale, so no test reads or writes the user's real files.
//
// Programs linked with the engine's objects get the engine's own Application
// (VX_TEST_ENGINE_APPLICATION), which sets the numeric locale itself; the
// program that sees only the shared library's exports gets a plain one.
#ifdef VX_TEST_ENGINE_APPLICATION
#include "common/Application.h"
#include "common/CSettings.h"
#endif

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

std::filesystem::path makeTempHome()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "vx-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

void redirectHome(const std::filesystem::path& home)
{
    namespace fs = std::filesystem;
    const fs::path config = home / ".config", cache = home / ".cache",
                   data = home / ".local/share", runtime = home / "runtime";
    for (const auto& d : {config, cache, data, runtime}) fs::create_directories(d);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

} // namespace

int main(int argc, char** argv)
{
    const auto home = makeTempHome();
    redirectHome(home);
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef VX_TEST_ENGINE_APPLICATION
    // Built after the redirection: it opens the settings store in the home.
    Application app(argc, argv);
#else
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
#endif
    const int rc = RUN_ALL_TESTS();
#ifdef VX_TEST_ENGINE_APPLICATION
    // The store is written back when it is destroyed after main; write it now,
    // or that late write re-creates the removed home.
    CSettings::instance()->sync();
#endif
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}
