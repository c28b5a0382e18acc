#include "CSettings.h"

CSettings::CSettings(const QString& organization, const QString& application)
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, organization, application)
{
}

CSettings::~CSettings() = default;

CSettings* CSettings::instance()
{
    // A function-local static is deleted at process exit, which is the
    // lifetime the store must have.
    static CSettings store(QStringLiteral("Vantrel"), QStringLiteral("vx_gui.60"));
    return &store;
}
