#include "states/CVXGibbsResultLines.h"

#include "gibbs/CVXGibbs.h"

CVXGibbsResultLines::CVXGibbsResultLines()
    : StepSolPhaseHandle([] { return QStringLiteral("buffer step sol"); }),
      StepParentT0PhaseHandle([] { return QStringLiteral("buffer parent t0"); }),
      StepDepT0PhaseHandle([] { return QStringLiteral("buffer dep t0"); })
{
}

CVXGibbsResultLines::CVXGibbsResultLines(const CVXGibbsResultLines& other) = default;
CVXGibbsResultLines& CVXGibbsResultLines::operator=(const CVXGibbsResultLines& other) = default;
CVXGibbsResultLines::~CVXGibbsResultLines() = default;

bool CVXGibbsResultLines::IsStored(int row) const
{
    return row >= 0 && row < GetNumLines() && lines_[static_cast<size_t>(row)].stored;
}

void CVXGibbsResultLines::InsertLine(int row)
{
    if (row < 0) row = 0;
    // A row past the end grows the lines up to it, as every per-line list.
    while (GetNumLines() < row) {
        lines_.emplace_back();
        StepValues.append(0.0);
        Comments.append(QString());
    }
    lines_.insert(lines_.begin() + row, CVXGibbsLineValues());
    StepValues.insert(row, 0.0);
    Comments.insert(row, QString());
}

void CVXGibbsResultLines::RemoveLine(int row)
{
    if (row < 0 || row >= GetNumLines()) return;
    lines_.erase(lines_.begin() + row);
    StepValues.removeAt(row);
    Comments.removeAt(row);
}

void CVXGibbsResultLines::RemoveAllLines()
{
    lines_.clear();
    StepValues.clear();
    Comments.clear();
}

bool CVXGibbsResultLines::StoreLine(int row, const CVXGibbs& gibbs)
{
    if (row < 0 || row >= GetNumLines()) return false;
    CVXGibbsLineValues& line = lines_[static_cast<size_t>(row)];
    line.stored = true;
    line.temperature = gibbs.Temperature;
    line.temperatureOffset = gibbs.TemperatureOffset;
    line.pressure = gibbs.Pressure;
    line.simulationTime = gibbs.SimulationTime;
    line.referenceElement = gibbs.ReferenceElement;
    line.compositionUnit = gibbs.CompositionUnit;
    const int n = gibbs.Elements.GetSize();
    line.moleFractions.resize(static_cast<size_t>(n));
    line.weightPercents.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        line.moleFractions[static_cast<size_t>(i)] = gibbs.Elements[i].MoleFraction;
        line.weightPercents[static_cast<size_t>(i)] = gibbs.Elements[i].WeightPercent;
    }
    return true;
}

bool CVXGibbsResultLines::LoadLine(int row, CVXGibbs& gibbs) const
{
    if (!IsStored(row)) return false;
    const CVXGibbsLineValues& line = lines_[static_cast<size_t>(row)];
    gibbs.Temperature = line.temperature;
    gibbs.TemperatureOffset = line.temperatureOffset;
    gibbs.Pressure = line.pressure;
    gibbs.SimulationTime = line.simulationTime;
    gibbs.CompositionUnit = line.compositionUnit;
    // A line of another element list restores the conditions only.
    if (static_cast<int>(line.moleFractions.size()) == gibbs.Elements.GetSize()) {
        gibbs.ReferenceElement = line.referenceElement;
        for (int i = 0; i < gibbs.Elements.GetSize(); ++i) {
            gibbs.Elements[i].MoleFraction = line.moleFractions[static_cast<size_t>(i)];
            gibbs.Elements[i].WeightPercent = line.weightPercents[static_cast<size_t>(i)];
        }
        gibbs.UpdateComposition(0);
    }
    return true;
}
