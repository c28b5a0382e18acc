#pragma once

class CVXCalcVariableCatalogue;

namespace core::expr {

// Codes of the thermodynamic rows of the Gibbs system, in its block
// 4000-4099. Fixed once shipped: stored descriptors refer to them.
namespace calc_code {
inline constexpr int F = 4000;
inline constexpr int X = 4010;
inline constexpr int Y = 4020;
inline constexpr int GM = 4030;
inline constexpr int HM = 4031;
inline constexpr int SM = 4032;
inline constexpr int CP = 4033;
inline constexpr int GMP = 4035;
inline constexpr int HMP = 4036;
inline constexpr int SMP = 4037;
inline constexpr int CPP = 4038;
inline constexpr int MU = 4040;
inline constexpr int MUP = 4041;
inline constexpr int ACR = 4045;
inline constexpr int DFM = 4050;
inline constexpr int CDFM = 4051;
inline constexpr int MDFM = 4052;
inline constexpr int MASS = 4060;
inline constexpr int MASSP = 4061;
inline constexpr int VM = 4062;
inline constexpr int VMP = 4063;
} // namespace calc_code

// Registers the thermodynamic rows and attaches the getters of these rows and
// of the state rows the expression engine registers (T, TB, TE, P, XN). Every
// getter reads the system as its last evaluation left it and fails on a
// context that is no Gibbs system.
void registerThermodynamicCalcVariables(CVXCalcVariableCatalogue& catalogue);

} // namespace core::expr
