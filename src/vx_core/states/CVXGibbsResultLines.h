#pragma once

#include "null_tracker.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

class CVXGibbs;
class CVXPhase;
struct ChunkedDataStream;

// The system part of a Gibbs system's snapshots (state rows, calculation
// states or a result buffer): per line the conditions, the step value, the
// kinetic simulation values, the nominal composition, the reference element
// and phase and a comment; per object a copy of the step settings its lines
// were calculated with. Line n belongs to row n of every phase's stored lines.
class CVXGibbsResultLines
{
public:
    // The values that describe one line in listings and exports.
    struct LineSummary
    {
        double temperature = 0.0; // TB + TE
        double pressure = 0.0;
        double stepValue = 0.0;
    };

    CVXGibbsResultLines();
    CVXGibbsResultLines(const CVXGibbsResultLines& other);
    CVXGibbsResultLines& operator=(const CVXGibbsResultLines& other);
    ~CVXGibbsResultLines();

    int GetNumLines() const { return numLines; }
    // Whether the line exists; every line holds a snapshot from its insertion on.
    bool IsStored(int row) const { return row >= 0 && row < TB.size(); }
    LineSummary GetLine(int row) const;

    // A new line at the index (0 values, empty texts and composition,
    // reference element -1); lists shorter than the index are first padded
    // with 0, empty texts and empty lists. The index; -1 for a negative one.
    int InsertLine(int row);
    // An index outside the lines changes nothing. 1.
    int RemoveLine(int row);
    int RemoveAllLines();

    // The system into the existing line. 0 for an index outside the lines.
    int StoreLine(int row, const CVXGibbs& gibbs);
    // The line into the system (without its comment and header); the system
    // then recomputes its composition. 0 for an index outside the lines.
    int LoadLine(int row, CVXGibbs& gibbs) const;

    // Stream form: a header, one record per line with a chain of later
    // values, then the back-diffusion flags and the texts. Read replaces the
    // content; it validates every count against the bytes left and, for a
    // damaged record, reports it, leaves the object empty and gives false.
    // Phase names are resolved in `gibbs` when given.
    bool Write(ChunkedDataStream& stream) const;
    bool Read(ChunkedDataStream& stream, CVXGibbs* gibbs = nullptr);

    // ---- header: the step settings of the lines ----
    std::int32_t numLines = 0;
    std::int32_t reserved = 0;
    std::int32_t stepFlags = 0;
    std::uint32_t stepType = 0xFFFFFFFFu; // 200 for the lines of a kinetic simulation
    std::int32_t stepElement = -1;
    common::null::Tracker<CVXPhase> StepSolPhaseHandle;
    common::null::Tracker<CVXPhase> StepParentT0PhaseHandle;
    common::null::Tracker<CVXPhase> StepDepT0PhaseHandle;
    double t0StepValue = 0.0;
    std::int32_t elementCount = 0; // at the last StoreLine; composition entries are twice this
    std::int32_t weightUnits = 0;
    std::int32_t varyGlobalComposition = 0;
    std::int32_t varyParaConstraints = 0;
    double rangeStart = 0.0;
    double rangeStop = 0.0;
    double stepWidth = 0.0;
    double fixedTemperature = 0.0;
    std::vector<std::int32_t> elementFlags; // back diffusion, per element

    // ---- per line ----
    QList<double> TB;
    QList<double> TE;
    QList<double> P;
    QList<double> StepValues; // the key of the line order
    QList<double> SIM_DT;
    QList<double> SIM_ACT;
    QList<double> DISPLACEMENT;
    QList<double> EPS_ELASTIC;
    QList<double> ACC_EPS;
    QList<double> ACC_EPS_EQU;
    QList<double> EPS_DOT_EL;
    QList<double> EPS_DOT_PL;
    QList<double> DYN_STRESS_LOAD;
    // Per element i: 2i the nominal mole fraction, 2i + 1 the weight percent.
    QList<QList<double>> Composition;
    QList<std::int32_t> ReferenceElements;
    QList<QString> ReferencePhaseNames;
    QList<QString> Comments;

    static constexpr int kNumValueLists = 13;

private:
    // Reads into a fresh object; false at the first stream error.
    bool ReadRecord(ChunkedDataStream& stream, CVXGibbs* gibbs);

    // The 13 value lists in their order.
    std::vector<QList<double>*> ValueLists();
    std::vector<const QList<double>*> ValueLists() const;
};
