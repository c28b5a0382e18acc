// The defaults tree and the settings store of the core application object.
#include "app/CVX_coreApp.h"

#include "defaults/FileSerializer.h"
#include "defaults/ModelDataNode.h"
#include "defaults/ModelDataVariable.h"
#include "io/category.h"
#include "io/print.h"
#include "io/sink_exceptions.h"

#include "environment.h"
#include "exceptions.h"

#include <QDir>

#include <cstring>
#include <memory>

namespace {

// The preset folder of a location; empty when it does not exist, so the file
// name falls back to the bare "/<name>".
QString presetFile(const QString& presetDirectory, const char* name)
{
    const QString directory = !presetDirectory.isEmpty() && QDir(presetDirectory).exists() ? presetDirectory : QString();
    return directory + QLatin1Char('/') + QLatin1String(name);
}

QString userDefaultsFile()
{
    namespace env = common::environment;
    const QString userFile = presetFile(env::userDataSubDirectory(env::Preset), "user_defaults.txt");
    if (QFileInfo::exists(userFile)) return userFile;
    return presetFile(env::applicationSubDirectory(env::Preset), "user_defaults.txt");
}

// The value of a variable of the tree as text; null when the node is missing
// or no variable.
const core::defaults::ModelDataVariable* findVariable(const core::defaults::ItemModel& model, const QString& path,
                                                      const QString& name)
{
    const core::defaults::ModelDataNode* node = model.find(path, name);
    if (!node || !node->isVariable()) return nullptr;
    return static_cast<const core::defaults::ModelDataVariable*>(node);
}

void printLine(vx::io::Category category, const char* text)
{
    vx::io::print(category, text, vx::io::endl);
}

// Steps 1 to 3: the application's defaults file and its version.
void readApplicationDefaults(core::defaults::ItemModel& model)
{
    namespace env = common::environment;
    model.setSerializer(nullptr);
    model.setUnserializer(std::make_shared<core::defaults::FileUnserializer>(
        presetFile(env::applicationSubDirectory(env::Preset), "defaults.txt")));
    if (!model.hasData()) model.load();
    if (const auto* version = findVariable(model, QStringLiteral("global"), QStringLiteral("file_date")))
        vx::io::print(vx::io::Message, "Vantrel defaults file (/preset/defaults.txt) version ",
                      version->value().toString().toUtf8().constData(), "\n", vx::io::endl);
    else
        printLine(vx::io::Error, "*** error *** Could not retrieve Vantrel defaults file version");
}

// Steps 4 to 6: the user's file over the loaded tree.
void mergeUserDefaults(core::defaults::ItemModel& model)
{
    const QString fileName = userDefaultsFile();
    try {
        core::defaults::ItemModel userModel(std::make_shared<core::defaults::FileSerializer>(fileName),
                                            std::make_shared<core::defaults::FileUnserializer>(fileName));
        userModel.load();
        model.merge(userModel, 1);
    } catch (const common::exc::FileNotFoundException&) {
        vx::io::print(vx::io::Warning,
                      "*** warning *** Could not open Vantrel user defaults file (/preset/user_defaults.txt)\n");
        vx::io::print(vx::io::Warning,
                      "To avoid this warning message, rename the file \"user_defaults_template.txt\" in the\n");
        vx::io::print(vx::io::Warning, "path_to_vantrel/preset directory to \"user_defaults.txt\"\n");
        return;
    } catch (const common::exc::SyntaxException& error) {
        vx::io::print(vx::io::Error,
                      "*** error *** Could not open Vantrel user defaults file (/preset/user_defaults.txt)\n");
        vx::io::print(vx::io::Error, "*** error *** because there was a syntax error: \n");
        printLine(vx::io::Error, error.what());
        return;
    }
    vx::io::print(vx::io::Message, "Read user defaults from ", QDir::toNativeSeparators(fileName).toUtf8().constData(),
                  "\n");
}

} // namespace

int ReadDefaultsSettings(CVX_coreApp& app)
{
    try {
        readApplicationDefaults(app.defaultsModel);
        mergeUserDefaults(app.defaultsModel);
        return 1;
    } catch (const common::exc::Exception& error) {
        vx::io::print(vx::io::Error, "*** unexpected error *** ", error.what(), vx::io::endl);
        return 0;
    } catch (...) {
        vx::io::print(vx::io::Error, "*** error *** Unknown error in ReadDefaultsSettings().\n");
        return 1;
    }
}

char* CVX_coreApp::GetDefaultValue(const char* path, const char* name)
{
    try {
        if (!defaultsModel.hasData()) ReadDefaultsSettings(*this);
        if (!defaultsModel.hasData()) {
            vx::io::print(vx::io::Warning, "*** warning *** no defaults file loaded\n");
            return nullptr;
        }
        const auto* variable =
            findVariable(defaultsModel, QString::fromUtf8(path ? path : ""), QString::fromUtf8(name ? name : ""));
        if (!variable) return nullptr;
        const QByteArray text = variable->value().toString().toUtf8();
        auto copy = std::make_unique<char[]>(static_cast<size_t>(text.size()) + 1);
        std::memcpy(copy.get(), text.constData(), static_cast<size_t>(text.size()) + 1);
        return copy.release();
    } catch (...) {
        return nullptr;
    }
}

const char* CVX_coreApp::GetSettingsValueUtf8(const char* category, const char* name)
{
    // The store belongs to the windowed program: read once, never written.
    if (!settingsModel.hasData()) settingsModel.load();
    // Callers name the store's groups with "/"; the tree separates them with a backslash.
    const QString path = QString::fromUtf8(category ? category : "").replace(QLatin1Char('/'), QLatin1Char('\\'));
    const auto* variable = findVariable(settingsModel, path, QString::fromUtf8(name ? name : ""));
    settingsValueUtf8_ = variable ? variable->value().toString().toUtf8() : QByteArray();
    return settingsValueUtf8_.constData();
}
