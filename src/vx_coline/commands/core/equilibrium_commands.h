#pragma once

#include <memory>

namespace coline2 {
class Command;
}

namespace coline2::command {

// "calculate-equilibrium": the equilibrium of the current Gibbs system with
// the full printed report.
std::shared_ptr<Command> calculate_equilibrium();
// "step-equilibrium": the stepped equilibrium with the current step settings.
std::shared_ptr<Command> step_equilibrium();
// "set-start-values|set-automatic-startvalues": automatic start values for
// every phase.
std::shared_ptr<Command> set_start_values();
// "apply-tangent-construction": site fractions of every phase from the
// current chemical potentials.
std::shared_ptr<Command> apply_tangent_construction();
// "list-equilibrium u-fraction|weight-percent|percent|summary": conditions
// and reference element of the last equilibrium.
std::shared_ptr<Command> list_equilibrium();
// "list-core-status": conditions, reference element, overall composition and
// the phases, suspended ones apart.
std::shared_ptr<Command> list_core_status();
// "list-step-options": the current step calculation settings.
std::shared_ptr<Command> list_step_options();

} // namespace coline2::command
