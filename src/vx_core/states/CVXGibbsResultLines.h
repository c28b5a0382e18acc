#pragma once

#include "null_tracker.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class CVXGibbs;
class CVXPhase;

// The system's own values in one stored line: conditions and overall composition.
struct CVXGibbsLineValues
{
    bool stored = false;
    double temperature = 0.0;
    double temperatureOffset = 0.0;
    double pressure = 0.0;
    double simulationTime = 0.0;
    std::int32_t referenceElement = -1;
    std::int32_t compositionUnit = 1;
    std::vector<double> moleFractions;  // per element
    std::vector<double> weightPercents; // per element
};

// The lines of one result buffer, or of the calculation states, of a Gibbs
// system: per line the system's values, a step value and a comment, under a
// header that keeps the step settings the lines were calculated with.
class CVXGibbsResultLines
{
public:
    CVXGibbsResultLines();
    CVXGibbsResultLines(const CVXGibbsResultLines& other);
    CVXGibbsResultLines& operator=(const CVXGibbsResultLines& other);
    ~CVXGibbsResultLines();

    int GetNumLines() const { return static_cast<int>(lines_.size()); }
    // Whether the row exists and was stored.
    bool IsStored(int row) const;

    // An empty line at the row; a row past the end first grows the lines up to it.
    void InsertLine(int row);
    // Nothing happens for a row outside the lines.
    void RemoveLine(int row);
    void RemoveAllLines();

    // The system's current values into the row; false for a row outside the lines.
    bool StoreLine(int row, const CVXGibbs& gibbs);
    // The row's values into the system; false when the row is missing or was never stored.
    bool LoadLine(int row, CVXGibbs& gibbs) const;

    // The values of a line (a stored or an empty one); the row must exist.
    const CVXGibbsLineValues& GetLine(int row) const { return lines_.at(static_cast<std::size_t>(row)); }

    // Per line, parallel to the lines.
    QList<double> StepValues;
    QList<QString> Comments;

    // ---- header: the step settings of the buffer ----
    std::int32_t stepFlags = 0;
    std::uint32_t stepType = 0xFFFFFFFFu;
    std::int32_t stepElement = -1;
    common::null::Tracker<CVXPhase> StepSolPhaseHandle;
    common::null::Tracker<CVXPhase> StepParentT0PhaseHandle;
    common::null::Tracker<CVXPhase> StepDepT0PhaseHandle;
    double t0StepValue = 0.0;
    std::int32_t weightUnits = 0;
    std::int32_t varyGlobalComposition = 0;
    std::int32_t varyParaConstraints = 0;
    double rangeStart = 0.0;
    double rangeStop = 0.0;
    double stepWidth = 0.0;
    double fixedTemperature = 0.0;
    std::vector<std::int32_t> elementFlags;

private:
    std::vector<CVXGibbsLineValues> lines_;
};
