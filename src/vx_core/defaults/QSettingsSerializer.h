#pragma once

#include "defaults/Serializer.h"

#include <QString>

namespace core::defaults {

// The defaults tree in the settings store of an organisation and application,
// below a group (empty: the top): categories are groups, variables are keys.
// Categories without any variable below them leave no trace in the store.

// Writes every variable of the tree; other keys of the store stay. Raises
// FileWriteException when the store cannot be written.
class QSettingsSerializer : public Serializer
{
public:
    QSettingsSerializer(const QString& organization, const QString& application, const QString& group);
    bool serialize(const ModelDataCategory& root) override;

private:
    QString organization_;
    QString application_;
    QString group_;
};

// Reads the groups and keys below the group into a tree; an empty store gives
// an empty root. Raises FileOpenException when the store cannot be read.
class QSettingsUnserializer : public Unserializer
{
public:
    QSettingsUnserializer(const QString& organization, const QString& application, const QString& group);
    std::unique_ptr<ModelDataCategory> unserialize() override;

private:
    QString organization_;
    QString application_;
    QString group_;
};

} // namespace core::defaults
