#pragma once

#include <cstdint>
#include <vector>

class CVXGibbs;
class CVXPhase;

namespace vx::equilibrium {

// The temperatures at which the Gibbs energy functions of the phases (their
// parameters whose constituents the phases hold in the system, with every
// function these reference) are all defined. The searches for a temperature
// stay inside it. When the database ignores its limits, or no function has a
// range, [1 K, 1e5 K]. In nominal temperatures (the system's offset
// subtracted).
struct TemperatureRange
{
    double lower = 1.0;
    double upper = 1e5;
    bool Contains(double T) const { return T >= lower && T <= upper; }
    double Clamp(double T) const { return T < lower ? lower : (T > upper ? upper : T); }
};

TemperatureRange FunctionTemperatureRange(const CVXGibbs& gibbs, const std::vector<CVXPhase*>& phases);

// What a search changes in the system: the temperature, the composition, and
// per phase its status, amount and site fractions. Restore puts it back and
// recalculates the phases there.
class SearchSnapshot
{
public:
    explicit SearchSnapshot(CVXGibbs& gibbs);
    // `keepConstitution` keeps its present site fractions (status and amount
    // are restored).
    void Restore(const CVXPhase* keepConstitution = nullptr, const CVXPhase* alsoKeep = nullptr) const;
    std::uint32_t FlagsOf(const CVXPhase& phase) const;

private:
    struct PhaseState
    {
        CVXPhase* phase;
        std::uint32_t flags;
        double f;
        int rows;
        int cols;
        std::vector<double> y; // the site fractions row by row
    };
    CVXGibbs& gibbs_;
    double temperature_;
    std::vector<double> moleFractions_;
    std::vector<PhaseState> phases_;
};

// The phase alone at the alloy composition with its internal degrees of
// freedom relaxed (ordering, interstitials): an equilibrium at the present
// temperature in which every other phase is suspended. Changes the status
// and amounts of the phases (the caller restores them); false when that
// equilibrium does not converge or the phase cannot hold the composition.
bool RelaxAtAlloyComposition(CVXGibbs& gibbs, CVXPhase& phase);

} // namespace vx::equilibrium
