#pragma once

#include <QObject>

// The region module's process-wide manager. Regions themselves come with the
// region simulation; until then the manager holds none.
class CVXRegionManager : public QObject
{
    Q_OBJECT

public:
    // Built on first use and never destroyed.
    static CVXRegionManager& instance();

    // Deletes every region; always 1.
    int RemoveAllRegions();

private:
    CVXRegionManager() = default;
};
