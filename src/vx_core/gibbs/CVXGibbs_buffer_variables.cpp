// Which lines of the active buffer still lack values of the host's
// registered user variables.
#include "gibbs/CVXGibbs.h"

QList<int> CVXGibbs::LinesMissingVariableValues() const
{
    QList<int> lines;
    lines.reserve(10);
    if (ActiveBuffer < 0 || ActiveBuffer >= Buffers.size()) return lines;
    const int n = Buffers[ActiveBuffer].GetNumLines();
    for (int line = 0; line < n; ++line) {
        for (const CVXGibbsVariable& variable : Variables) {
            if (variable.registered && !variable.values.contains(line)) {
                lines.append(line);
                break;
            }
        }
    }
    return lines;
}
