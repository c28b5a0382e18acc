// Calculation states of a Gibbs system (named single snapshots) and the
// loading of a result-buffer line back into the system.
#include "gibbs/CVXGibbs.h"

#include "app/CVX_coreApp.h"
#include "gibbs/for_each_phase.h"
#include "phase/CVXPhase.h"

namespace {

void reportKernelException(const char* operation)
{
    CVXString text;
    text.Format("Vantrel kernel exception caugth: %s()", operation);
    CVX_coreApp::instance().ReportErrorString(text);
}

} // namespace

int CVXGibbs::CreateNewState(const char* name, bool keepCurrent)
{
    if (!name || GetStateHandle(name, true) >= 0) return -1;
    const int index = StateNames.GetSize();
    const int previous = ActiveState;
    StateNames.SetAtGrow(index, CVXString(name));
    StateLines.InsertLine(index);
    forEachPhase(*this, [index](CVXPhase& phase) { phase.StateLines.InsertLine(index); });
    StoreState(index);
    if (keepCurrent) ActiveState = previous;
    return index;
}

bool CVXGibbs::StoreState(int index)
{
    if (!IsValidStateHandle(index)) return false;
    try {
        StoreStateRow(index);
    } catch (...) {
        reportKernelException("StoreState");
        return false;
    }
    ActiveState = index;
    return true;
}

bool CVXGibbs::LoadState(int index)
{
    if (!IsValidStateHandle(index)) return false;
    try {
        if (!LoadStateRow(index)) return false;
    } catch (...) {
        reportKernelException("LoadState");
        return false;
    }
    ActiveState = index;
    return true;
}

bool CVXGibbs::RemoveState(int index)
{
    if (index < 0 || index >= StateNames.GetSize()) return false;
    StateNames.RemoveAt(index);
    StateLines.RemoveLine(index);
    forEachPhase(*this, [index](CVXPhase& phase) { phase.StateLines.RemoveLine(index); });
    if (ActiveState >= StateNames.GetSize()) ActiveState = StateNames.GetSize() - 1;
    return true;
}

bool CVXGibbs::SetCurrentState(int index)
{
    if (index < 0 || index >= StateNames.GetSize()) return false;
    ActiveState = index;
    return true;
}

int CVXGibbs::LoadStateFromBufferLine(int buffer, int line)
{
    if (buffer >= Buffers.size()) {
        SetupEquationSystem();
        return 1;
    }
    if (buffer < 0 || !Buffers[buffer].IsStored(line)) return 0;
    try {
        Buffers[buffer].LoadLine(line, *this);
        SetTemperatureAndPressure(EffectiveTemperature(), Pressure, 2);
        bool allPhases = true;
        forEachPhase(*this, [&](CVXPhase& phase) {
            const bool loaded = buffer < static_cast<int>(phase.BufferLineSets.size()) &&
                                phase.BufferLineSets[static_cast<size_t>(buffer)].LoadLine(line, phase);
            if (loaded) return;
            allPhases = false;
            CVXString text;
            text.Format("Error loading state for phase '%s'", phase.GetName(0).toLatin1().constData());
            CVX_coreApp::instance().ReportErrorString(text);
        });
        CalcGibbsEnergies();
        SetupEquilibriumVariables();
        ActiveState = line;
        return allPhases ? 1 : 0;
    } catch (...) {
        reportKernelException("LoadStateFromBufferLine");
        return 0;
    }
}

bool CVXGibbs::GetBufferVariables(const char* const* descriptors, double* const* values, int count, int buffer)
{
    if (buffer < 0 || buffer >= Buffers.size() || count < 0 || (count > 0 && (!descriptors || !values))) return false;
    // The current system waits in a temporary state while the lines are loaded.
    CVXString name;
    for (int k = StateNames.GetSize();; ++k) {
        name.Format("__VX%d__", k);
        if (GetStateHandle(name.GetString(), true) < 0) break;
    }
    const int previous = ActiveState;
    const int saved = CreateNewState(name.GetString(), true);
    bool ok = true;
    for (int line = 0; ok && line < Buffers[buffer].GetNumLines(); ++line) {
        LoadStateFromBufferLine(buffer, line);
        for (int d = 0; ok && d < count; ++d) {
            double value = 0.0;
            ok = descriptors[d] && values[d] && GetCalcVariable(descriptors[d], value, false, true) != 0;
            if (ok) values[d][line] = value;
        }
    }
    LoadState(saved);
    RemoveState(saved);
    ActiveState = previous;
    return ok;
}
