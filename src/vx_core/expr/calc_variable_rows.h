#pragma once

class CVXCalcVariableCatalogue;

namespace core::expr {

// Codes of the rows the expression engine registers, for the subsystems that
// attach their getters. Codes are fixed once shipped: stored descriptors and
// hosts refer to them.
namespace calc_code {
inline constexpr int T = 1;
inline constexpr int TB = 2;
inline constexpr int TE = 3;
inline constexpr int P = 4;
inline constexpr int XN = 10;
inline constexpr int TIME = 100;
inline constexpr int SIM_DT = 101;
inline constexpr int SIM_DT_NEXT = 102;
inline constexpr int SIM_ACT = 103;
inline constexpr int TMT_SEG_TIME = 110;
inline constexpr int TMT_SEG_START_TIME = 111;
inline constexpr int TMT_SEG_END_TIME = 112;
inline constexpr int HT_SEG_TIME = 113;
inline constexpr int HT_SEG_START_TIME = 114;
inline constexpr int HT_SEG_END_TIME = 115;
inline constexpr int DISPLACEMENT = 130;
inline constexpr int EPS_ELASTIC = 131;
inline constexpr int ACC_EPS = 132;
inline constexpr int ACC_EPS_EQU = 133;
inline constexpr int EPS_DOT = 134;
inline constexpr int EPS_DOT_EL = 135;
inline constexpr int EPS_DOT_PL = 136;
inline constexpr int DYN_STRESS_LOAD = 137;
inline constexpr int PI = 200;
inline constexpr int NA = 201;
inline constexpr int KB = 202;
inline constexpr int R = 203;
inline constexpr int EC = 204;
inline constexpr int VANTREL_VERSION = 300;
inline constexpr int IS_GUI_VERSION = 301;
inline constexpr int LAST_CALC_RESULT = 302;
// Kinetic-domain rows (first index: the precipitation domain) take 1000-1399,
// the precipitate post-processing rows 1400-1409, the batch rows 3030-3042.
inline constexpr int BATCH_ITER_1 = 3030;
inline constexpr int BATCH_VALUE_1 = 3040;
} // namespace calc_code

// The rows of the expression engine itself: constants (with their values),
// system state, kinetic-run, batch, domain, trap and couple quantities and the
// scripting values. Only the constants come with getters here; the others are
// valued by their owners.
void registerCoreCalcVariables(CVXCalcVariableCatalogue& catalogue);

} // namespace core::expr
