#pragma once

class CVXGibbs;

namespace vx::states {

// A calculation state that keeps the system's values while an operation walks
// the lines of a buffer; the system gets them back and the state is removed
// whichever way the operation ends.
class TemporaryCalcState
{
public:
    // Named "__VX<clock>__"; not made the current state.
    explicit TemporaryCalcState(CVXGibbs& gibbs);
    ~TemporaryCalcState();
    TemporaryCalcState(const TemporaryCalcState&) = delete;
    TemporaryCalcState& operator=(const TemporaryCalcState&) = delete;

    // False when the state could not be added.
    bool Valid() const { return index_ >= 0; }

private:
    CVXGibbs& gibbs_;
    int index_ = -1;
};

} // namespace vx::states
