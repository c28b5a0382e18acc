#pragma once

// Raised while a Gibbs system or a phase is read from a stream: set-up steps
// then leave the stored result rows alone instead of opening a first row.
inline bool& LinkingFromStream()
{
    static bool raised = false;
    return raised;
}
