#include "defaults/QSettingsSerializer.h"

#include "defaults/ModelDataCategory.h"
#include "defaults/ModelDataVariable.h"
#include "io/sink_exceptions.h"

#include <QSettings>

namespace core::defaults {

namespace {

void writeCategory(QSettings& settings, const ModelDataCategory& category)
{
    for (const auto& row : category.children()) {
        for (const auto& node : row) {
            if (node->isVariable()) {
                settings.setValue(node->name(), static_cast<const ModelDataVariable&>(*node).value());
                continue;
            }
            settings.beginGroup(node->name());
            writeCategory(settings, static_cast<const ModelDataCategory&>(*node));
            settings.endGroup();
        }
    }
}

void readCategory(QSettings& settings, ModelDataCategory& category)
{
    for (const QString& key : settings.childKeys()) {
        auto* variable = new ModelDataVariable(key);
        variable->setValue(settings.value(key));
        category.addRow(variable);
    }
    for (const QString& group : settings.childGroups()) {
        auto* child = new ModelDataCategory(group);
        category.addRow(child);
        settings.beginGroup(group);
        readCategory(settings, *child);
        settings.endGroup();
    }
}

} // namespace

QSettingsSerializer::QSettingsSerializer(const QString& organization, const QString& application,
                                         const QString& group)
    : organization_(organization), application_(application), group_(group)
{
}

bool QSettingsSerializer::serialize(const ModelDataCategory& root)
{
    QSettings settings(organization_, application_);
    if (!group_.isEmpty()) settings.beginGroup(group_);
    writeCategory(settings, root);
    if (!group_.isEmpty()) settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw common::exc::FileWriteException(std::string(), std::string(),
                                              QStringLiteral("cannot write the settings store '%1'").arg(settings.fileName()));
    return true;
}

QSettingsUnserializer::QSettingsUnserializer(const QString& organization, const QString& application,
                                             const QString& group)
    : organization_(organization), application_(application), group_(group)
{
}

std::unique_ptr<ModelDataCategory> QSettingsUnserializer::unserialize()
{
    QSettings settings(organization_, application_);
    if (settings.status() != QSettings::NoError)
        throw common::exc::FileOpenException(std::string(), std::string(),
                                             QStringLiteral("cannot read the settings store '%1'").arg(settings.fileName()));
    auto root = std::make_unique<ModelDataCategory>(QString());
    if (!group_.isEmpty()) settings.beginGroup(group_);
    readCategory(settings, *root);
    return root;
}

} // namespace core::defaults
