#pragma once

#include <QSettings>
#include <QString>

// The one per-user settings store of the process. The library and the
// windowed program open it under the same names, so both read and write one
// store (on this platform an INI file in the user's config folder).
class CSettings : public QSettings
{
    Q_OBJECT

public:
    CSettings(const QString& organization, const QString& application);
    ~CSettings() override;

    // The process-wide store, built on first use and deleted at process exit.
    // The first use is the application object's constructor on the main
    // thread, so no lock is taken here.
    static CSettings* instance();
};
