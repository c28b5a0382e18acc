#pragma once

class CVXCalcVariableCatalogue;

// The getters of BATCH_ITER_n and BATCH_VALUE_n: the last recorded batch point.
void registerBatchCalcVariables(CVXCalcVariableCatalogue& catalogue);
