#include "expr/CVXCalcVariableCatalogue.h"
#include "expr/calc_variable_rows.h"
#include "gibbs/thermodynamic_calc_variables.h"
#include "states/batch_runs.h"

namespace core::expr {

std::span<const CVXCalcVariableCatalogue::Registration> calcVariableRegistrations()
{
    // Subsystem order; the catalogue lists the rows in this order. Every
    // owner of rows adds its registration here.
    static constexpr CVXCalcVariableCatalogue::Registration kRegistrations[] = {
        &registerCoreCalcVariables,
        &registerThermodynamicCalcVariables,
        &registerBatchCalcVariables,
    };
    return kRegistrations;
}

} // namespace core::expr
