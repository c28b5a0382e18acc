#include "expr/calc_variable_rows.h"

#include "expr/CVXCalcVariableCatalogue.h"

namespace core::expr {

namespace {

using Catalogue = CVXCalcVariableCatalogue;
using Record = Catalogue::Record;
constexpr int UnitNone = Catalogue::UnitNone;
constexpr int UnitTemperature = Catalogue::UnitTemperature;
constexpr int UnitFraction = Catalogue::UnitFraction;

// Index kinds of the kinetic-domain rows: the domain, an element, a trap
// (0 to 4), a couple or pair (0 to 9) and a trapping site (elements, "DISL",
// "GB", "SGB", couples and precipitates).
constexpr int D = Catalogue::PrecipitationDomain;
constexpr int E = Catalogue::Element;
constexpr int K = Catalogue::IndexUpTo4;
constexpr int C = Catalogue::Digit;
constexpr int S = 24;

// Published values the engine has always used; results stored by earlier
// versions depend on them, so they are kept to the digit.
constexpr double kPi = 3.141592653589793;
constexpr double kAvogadro = 6.02214199e23;
constexpr double kBoltzmann = 1.3806503e-23;
constexpr double kGasConstant = 8.314472145136097;
constexpr double kElementaryCharge = 1.602176565e-19;

constexpr Record kRows[] = {
    // scripting
    {"vantrel_version", calc_code::VANTREL_VERSION, 300, {}, "program version number", "", UnitNone, 0, 0},
    {"is_gui_version", calc_code::IS_GUI_VERSION, 300, {}, "1 in the windowed program, else 0", "", UnitNone, 0, 0},
    {"last_calc_result", calc_code::LAST_CALC_RESULT, 300, {}, "result of the last calculation", "", UnitNone, 0, 0},
    {"BATCH_ITER_1", 3030, 300, {}, "Current iteration in batch processing of first dimension", "", UnitNone, 0, 0},
    {"BATCH_ITER_2", 3031, 300, {}, "Current iteration in batch processing of second dimension", "", UnitNone, 0, 0},
    {"BATCH_ITER_3", 3032, 300, {}, "Current iteration in batch processing of third dimension", "", UnitNone, 0, 0},
    {"BATCH_VALUE_1", 3040, 300, {}, "Current value in batch processing of first dimension", "", UnitNone, 0, 0},
    {"BATCH_VALUE_2", 3041, 300, {}, "Current value in batch processing of second dimension", "", UnitNone, 0, 0},
    {"BATCH_VALUE_3", 3042, 300, {}, "Current value in batch processing of third dimension", "", UnitNone, 0, 0},
    // general: the kinetic run and its heat-treatment segment
    {"TIME", calc_code::TIME, 1, {}, "current time in precipitation simulation", "", UnitNone, 0, 0},
    {"SIM_DT", calc_code::SIM_DT, 1, {}, "time step in precipitation simulation", "", UnitNone, 0, 0},
    {"SIM_DT_NEXT", calc_code::SIM_DT_NEXT, 1, {}, "next time step in precipitation simulation", "", UnitNone, 0, 0},
    {"SIM_ACT", calc_code::SIM_ACT, 1, {}, "accumulated computation time in precipitation simulation", "", UnitNone, 0, 0},
    {"TMT_SEG_TIME", calc_code::TMT_SEG_TIME, 1, {}, "simulation time only within active tm treatment segment", "", UnitNone, 0, 0},
    {"TMT_SEG_START_TIME", calc_code::TMT_SEG_START_TIME, 1, {}, "segment start time in active tm treatment segment", "", UnitNone, 0, 0},
    {"TMT_SEG_END_TIME", calc_code::TMT_SEG_END_TIME, 1, {}, "segment end time in active tm treatment segment", "", UnitNone, 0, 0},
    {"HT_SEG_TIME", calc_code::HT_SEG_TIME, 1, {}, "simulation time only within active tm treatment segment", "", UnitNone, 0, 0},
    {"HT_SEG_START_TIME", calc_code::HT_SEG_START_TIME, 1, {}, "segment start time in active tm treatment segment", "", UnitNone, 0, 0},
    {"HT_SEG_END_TIME", calc_code::HT_SEG_END_TIME, 1, {}, "segment end time in active tm treatment segment", "", UnitNone, 0, 0},
    // composition
    {"XN", calc_code::XN, 11, {E}, "nominal composition (mole fraction; W: weight fraction)", "WP", UnitFraction, 0, 0},
    // state variables
    {"T", calc_code::T, 35, {}, "temperature (TB + TE)", "CF", UnitTemperature, 0, 0},
    {"TB", calc_code::TB, 35, {}, "base temperature", "CF", UnitTemperature, 0, 0},
    // A temperature difference: converting it like a temperature would be wrong.
    {"TE", calc_code::TE, 35, {}, "excess temperature", "", UnitNone, 0, 0},
    {"P", calc_code::P, 35, {}, "pressure", "", UnitNone, 0, 0},
    // ms-evolution general: deformation of the sample
    {"DISPLACEMENT", calc_code::DISPLACEMENT, 60, {}, "sample displacement", "", UnitNone, 0, 0},
    {"EPS_ELASTIC", calc_code::EPS_ELASTIC, 60, {}, "elastic strain", "", UnitNone, 0, 0},
    {"ACC_EPS", calc_code::ACC_EPS, 60, {}, "accumulated true plastic strain; independent on load direction", "", UnitNone, 0, 0},
    {"ACC_EPS_EQU", calc_code::ACC_EPS_EQU, 60, {}, "accumulated total equivalent strain", "", UnitNone, 0, 0},
    {"EPS_DOT", calc_code::EPS_DOT, 60, {}, "effective strain rate", "", UnitNone, 0, 0},
    {"EPS_DOT_EL", calc_code::EPS_DOT_EL, 60, {}, "elastic strain rate", "", UnitNone, 0, 0},
    {"EPS_DOT_PL", calc_code::EPS_DOT_PL, 60, {}, "plastic strain rate", "", UnitNone, 0, 0},
    {"DYN_STRESS_LOAD", calc_code::DYN_STRESS_LOAD, 60, {}, "dynamic stress load", "", UnitNone, 0, 0},
    // precipitation domains
    {"LSV_MEAN", 1000, 69, {D}, "mean vacancy diffusion distance", "", UnitNone, 0, 0},
    {"XSV_DCF", 1001, 69, {D}, "vacancy diffusion correction", "", UnitNone, 0, 0},
    {"D_ANN_CRIT_EDGE", 1002, 69, {D}, "critical annihilation distance, edge dislocations", "", UnitNone, 0, 0},
    {"D_ANN_CRIT_SCREW", 1003, 69, {D}, "critical annihilation distance, screw dislocations", "", UnitNone, 0, 0},
    {"SIGMA_CRIT_ANN_SCREW", 1004, 69, {D}, "critical stress of screw dislocation annihilation", "", UnitNone, 0, 0},
    {"ADV_ABC_L_EFF", 1005, 69, {D}, "mean slip length", "", UnitNone, 0, 0},
    {"PX_SV_SS", 1006, 69, {D}, "steady-state vacancy site fraction", "", UnitNone, 0, 0},
    {"PDX_SV_GB", 1007, 69, {D}, "vacancy annihilation rate at grain boundaries", "", UnitNone, 0, 0},
    {"PDX_SV_DISL", 1008, 69, {D}, "vacancy annihilation rate at dislocations", "", UnitNone, 0, 0},
    {"PDX_SV_FL", 1009, 69, {D}, "vacancy annihilation rate at Frank loops", "", UnitNone, 0, 0},
    {"PDX_SV_DEF", 1010, 69, {D}, "vacancy production rate by deformation", "", UnitNone, 0, 0},
    {"PDX_SV_SRV", 1011, 69, {D}, "vacancy annihilation rate by static recovery", "", UnitNone, 0, 0},
    {"PRP", 1012, 69, {D}, "Zener pressure on grain boundaries", "", UnitNone, 0, 0},
    {"PRP_SGB", 1013, 69, {D}, "Zener pressure on subgrain boundaries", "", UnitNone, 0, 0},
    {"DF_GG", 1014, 69, {D}, "driving force for grain growth", "", UnitNone, 0, 0},
    {"DF_SGG", 1015, 69, {D}, "driving force for subgrain growth", "", UnitNone, 0, 0},
    {"DF_RX", 1016, 69, {D}, "driving force for recrystallisation", "", UnitNone, 0, 0},
    {"DF_RX_DISL", 1017, 69, {D}, "recrystallisation driving force from dislocations", "", UnitNone, 0, 0},
    {"DF_RX_SGB", 1018, 69, {D}, "recrystallisation driving force from subgrain boundaries", "", UnitNone, 0, 0},
    {"DF_RX_GG", 1019, 69, {D}, "driving force for growth of recrystallised grains", "", UnitNone, 0, 0},
    {"RX_NUCL_RATE", 1020, 69, {D}, "recrystallisation nucleation rate", "", UnitNone, 0, 0},
    {"RX_NUCL_SDF", 1021, 69, {D}, "recrystallisation nucleation size-distribution factor", "", UnitNone, 0, 0},
    {"GB_MOB_GG", 1022, 69, {D}, "effective grain boundary mobility for grain growth", "", UnitNone, 0, 0},
    {"GB_MOB_RX", 1023, 69, {D}, "effective grain boundary mobility for recrystallisation", "", UnitNone, 0, 0},
    {"GB_MOB_INT", 1024, 69, {D}, "intrinsic grain boundary mobility", "", UnitNone, 0, 0},
    {"GB_MOB_PREC", 1025, 69, {D}, "grain boundary mobility with precipitate pinning", "", UnitNone, 0, 0},
    {"GB_MOB_SD_GG", 1026, 69, {D}, "grain boundary mobility with solute drag, grain growth", "", UnitNone, 0, 0},
    {"GB_MOB_SD_RX", 1027, 69, {D}, "grain boundary mobility with solute drag, recrystallisation", "", UnitNone, 0, 0},
    {"SGB_MOB", 1028, 69, {D}, "effective subgrain boundary mobility", "", UnitNone, 0, 0},
    {"SGB_MOB_INT", 1029, 69, {D}, "intrinsic subgrain boundary mobility", "", UnitNone, 0, 0},
    {"SGB_MOB_PREC", 1030, 69, {D}, "subgrain boundary mobility with precipitate pinning", "", UnitNone, 0, 0},
    {"SGB_MOB_SD", 1031, 69, {D}, "subgrain boundary mobility with solute drag", "", UnitNone, 0, 0},
    {"GB_ALP_CAHN_EL", 1033, 69, {D, E}, "Cahn drag coefficient of an element", "", UnitNone, 0, 0},
    {"GD_DEF", 1040, 64, {D}, "mean diameter of the deformed (not recrystallised) grains", "", UnitNone, 0, 0},
    {"GD_RX", 1041, 64, {D}, "mean diameter of the recrystallised grains", "", UnitNone, 0, 0},
    {"X_RX", 1042, 64, {D}, "recrystallised fraction", "", UnitNone, 0, 0},
    {"X_N_AV", 1043, 64, {D}, "deformed boundary area still available for recrystallisation nucleation", "", UnitNone, 0, 0},
    {"X_TW", 1044, 64, {D}, "twin fraction", "", UnitNone, 0, 0},
    {"SGD_CRIT_DRX", 1045, 64, {D}, "critical subgrain diameter for dynamic recrystallisation", "", UnitNone, 0, 0},
    {"RHO_CRIT_DRX", 1046, 64, {D}, "critical dislocation density for dynamic recrystallisation", "", UnitNone, 0, 0},
    {"BULGE_DIST", 1047, 64, {D}, "bulge distance of grain boundaries", "", UnitNone, 0, 0},
    {"NG_GB", 1048, 64, {D}, "recrystallisation nuclei at grain boundaries", "", UnitNone, 0, 0},
    {"NG_PSN", 1049, 64, {D}, "recrystallisation nuclei by particle-stimulated nucleation", "", UnitNone, 0, 0},
    {"AR_X_DEF", 1050, 64, {D}, "aspect ratio x of the deformed grains", "", UnitNone, 0, 0},
    {"AR_Y_DEF", 1051, 64, {D}, "aspect ratio y of the deformed grains", "", UnitNone, 0, 0},
    {"AR_Z_DEF", 1052, 64, {D}, "aspect ratio z of the deformed grains", "", UnitNone, 0, 0},
    {"DISL_CDIR_X", 1053, 64, {D}, "dislocation cell directionality factor x", "", UnitNone, 0, 0},
    {"DISL_CDIR_Y", 1054, 64, {D}, "dislocation cell directionality factor y", "", UnitNone, 0, 0},
    {"DISL_CDIR_Z", 1055, 64, {D}, "dislocation cell directionality factor z", "", UnitNone, 0, 0},
    {"DD_EX_MOB", 1056, 64, {D}, "excess mobile dislocation density", "", UnitNone, 0, 0},
    {"DD_EX_IMMOB", 1057, 64, {D}, "excess immobile dislocation density", "", UnitNone, 0, 0},
    {"DD_EX_PIN", 1058, 64, {D}, "excess pinned dislocation density", "", UnitNone, 0, 0},
    {"DD_EX_WALL", 1059, 64, {D}, "excess wall dislocation density", "", UnitNone, 0, 0},
    {"DD_EX_MOB_DOT", 1060, 64, {D}, "rate of the excess mobile dislocation density", "", UnitNone, 0, 0},
    {"DD_EX_IMMOB_DOT", 1061, 64, {D}, "rate of the excess immobile dislocation density", "", UnitNone, 0, 0},
    {"DD_EX_WALL_DOT", 1062, 64, {D}, "rate of the excess wall dislocation density", "", UnitNone, 0, 0},
    {"DD_GEN_INT", 1063, 64, {D}, "generation rate of interior dislocations", "", UnitNone, 0, 0},
    {"DD_GEN_MOB", 1064, 64, {D}, "generation rate of mobile dislocations", "", UnitNone, 0, 0},
    {"DD_GEN_IMMOB", 1065, 64, {D}, "generation rate of immobile dislocations", "", UnitNone, 0, 0},
    {"DD_GEN_PIN", 1066, 64, {D}, "generation rate of pinned dislocations", "", UnitNone, 0, 0},
    {"DD_GEN_WALL", 1067, 64, {D}, "generation rate of wall dislocations", "", UnitNone, 0, 0},
    {"FL_DENS", 1068, 64, {D}, "Frank loop density", "", UnitNone, 0, 0},
    {"FL_MEAN_R", 1069, 64, {D}, "mean Frank loop radius", "", UnitNone, 0, 0},
    {"PX_SV_CURR", 1070, 64, {D}, "current vacancy site fraction", "", UnitNone, 0, 0},
    {"PX_SV_LAT", 1071, 64, {D}, "vacancy site fraction on lattice positions", "", UnitNone, 0, 0},
    {"PX_SV_TRAP", 1072, 64, {D}, "trapped vacancy site fraction", "", UnitNone, 0, 0},
    {"DD_SAT_MOB", 1080, 69, {D}, "saturation density of mobile dislocations", "", UnitNone, 0, 0},
    {"DD_SAT_IMMOB", 1081, 69, {D}, "saturation density of immobile dislocations", "", UnitNone, 0, 0},
    {"DD_SAT_WALL", 1082, 69, {D}, "saturation density of wall dislocations", "", UnitNone, 0, 0},
    {"SGD_SAT", 1083, 69, {D}, "saturation subgrain diameter", "", UnitNone, 0, 0},
    {"MOB_HAGB", 1084, 69, {D}, "mobility of high-angle grain boundaries", "", UnitNone, 0, 0},
    {"MOB_LAGB", 1085, 69, {D}, "mobility of low-angle grain boundaries", "", UnitNone, 0, 0},
    {"GB_MOB_CAHN", 1086, 69, {D, E}, "Cahn solute-drag grain boundary mobility of an element", "", UnitNone, 0, 0},
    {"GB_EF_SFG", 1087, 69, {D, E}, "grain boundary solute drag enrichment of an element", "", UnitNone, 0, 0},
    {"SGB_EF_SFG", 1088, 69, {D, E}, "subgrain boundary solute drag enrichment of an element", "", UnitNone, 0, 0},
    {"XPD", 1100, 64, {D, E}, "composition of the precipitation domain (W: weight fraction)", "WP", UnitFraction, 0, 0},
    {"UP", 1101, 64, {D, E}, "u-fraction of an element in the precipitation domain", "", UnitNone, 0, 0},
    {"TNUM_PREC", 1110, 65, {D}, "total number density of precipitates", "", UnitNone, 0, 0},
    {"TF_PREC", 1111, 65, {D}, "total phase fraction of precipitates", "", UnitNone, 0, 0},
    {"TR_MEAN", 1112, 65, {D}, "mean radius of all precipitates", "", UnitNone, 0, 0},
    {"TL_MEAN_2D", 1113, 65, {D}, "mean distance of precipitates on a slip plane", "", UnitNone, 0, 0},
    {"TL_MEAN_3D", 1114, 65, {D}, "mean distance of precipitates in three dimensions", "", UnitNone, 0, 0},
    {"TLP_MEAN_3D", 1115, 65, {D}, "mean point distance of precipitates in three dimensions", "", UnitNone, 0, 0},
    {"TTAU_NON_SHEAR", 1150, 67, {D}, "critical resolved shear stress of non-shearable precipitates", "", UnitNone, 0, 0},
    {"TTAU_SHEAR", 1151, 67, {D}, "critical resolved shear stress of shearable precipitates", "", UnitNone, 0, 0},
    {"TTAU_PREC", 1152, 67, {D}, "precipitation shear stress", "", UnitNone, 0, 0},
    {"TSIGMA_PREC", 1153, 67, {D}, "precipitation strength", "", UnitNone, 0, 0},
    {"TYSB", 1154, 67, {D}, "basic strength", "", UnitNone, 0, 0},
    {"TSS", 1155, 67, {D}, "solid solution strength", "", UnitNone, 0, 0},
    {"TSSS", 1156, 67, {D}, "substitutional solid solution strength", "", UnitNone, 0, 0},
    {"TCCDS", 1157, 67, {D}, "cross-core diffusion strength", "", UnitNone, 0, 0},
    {"TCLS", 1158, 67, {D}, "cluster strength", "", UnitNone, 0, 0},
    {"TCCLS", 1159, 67, {D}, "co-cluster strength", "", UnitNone, 0, 0},
    {"TDS", 1160, 67, {D}, "dislocation strength", "", UnitNone, 0, 0},
    {"TGS", 1161, 67, {D}, "grain size strength", "", UnitNone, 0, 0},
    {"TSGS", 1162, 67, {D}, "subgrain strength", "", UnitNone, 0, 0},
    {"DGC_ABC_A", 1163, 67, {D}, "coefficient A of the ABC model", "", UnitNone, 0, 0},
    {"DGC_ABC_B", 1164, 67, {D}, "coefficient B of the ABC model", "", UnitNone, 0, 0},
    {"DGC_ABC_C", 1165, 67, {D}, "coefficient C of the ABC model", "", UnitNone, 0, 0},
    {"DGC_ABC_A_PRIME", 1166, 67, {D}, "coefficient A' of the ABC model", "", UnitNone, 0, 0},
    {"TYS_DYN", 1167, 67, {D}, "dynamic yield strength", "", UnitNone, 0, 0},
    {"TYS_DYN_LT", 1168, 67, {D}, "dynamic yield strength at low temperature", "", UnitNone, 0, 0},
    {"TYS_DYN_HT", 1169, 67, {D}, "dynamic yield strength at high temperature", "", UnitNone, 0, 0},
    {"TYS_DYN_NHC", 1170, 67, {D}, "Nabarro-Herring creep strength", "", UnitNone, 0, 0},
    {"TYS_DYN_COC", 1171, 67, {D}, "Coble creep strength", "", UnitNone, 0, 0},
    {"TYS_DYN_POW_HT_BD", 1172, 67, {D}, "power-law breakdown strength at high temperature", "", UnitNone, 0, 0},
    {"TYS_DYN_POW_LT_BD", 1173, 67, {D}, "power-law breakdown strength at low temperature", "", UnitNone, 0, 0},
    {"TYS_DYN_HDC", 1174, 67, {D}, "Harper-Dorn creep strength", "", UnitNone, 0, 0},
    {"TYS_DYN_GBS_DISL", 1175, 67, {D}, "grain boundary sliding strength, dislocation part", "", UnitNone, 0, 0},
    {"TYS_DYN_GBS_GB", 1176, 67, {D}, "grain boundary sliding strength, boundary part", "", UnitNone, 0, 0},
    {"TYS", 1177, 67, {D}, "yield strength", "", UnitNone, 0, 0},
    {"TYS_NB", 1178, 67, {D}, "yield strength, NB result of the yield-strength model", "", UnitNone, 0, 0},
    {"TYS_BETA", 1179, 67, {D}, "yield strength, beta result of the yield-strength model", "", UnitNone, 0, 0},
    {"TYS_0", 1180, 67, {D}, "athermal and thermal yield strength at 0 K, cell-weighted", "", UnitNone, 0, 0},
    {"TYS_0_TH", 1181, 67, {D}, "thermal yield strength at 0 K, cell-weighted", "", UnitNone, 0, 0},
    {"TYS_0_AT", 1182, 67, {D}, "athermal yield strength at 0 K, cell-weighted", "", UnitNone, 0, 0},
    {"TYS_0_TH_I", 1183, 67, {D}, "thermal yield strength at 0 K in cell interiors", "", UnitNone, 0, 0},
    {"TYS_0_TH_W", 1184, 67, {D}, "thermal yield strength at 0 K in cell walls", "", UnitNone, 0, 0},
    {"TYS_0_AT_I", 1185, 67, {D}, "athermal yield strength at 0 K in cell interiors", "", UnitNone, 0, 0},
    {"TYS_0_AT_W", 1186, 67, {D}, "athermal yield strength at 0 K in cell walls", "", UnitNone, 0, 0},
    {"TSSS_EL", 1200, 67, {D, E}, "solid solution strength of an element", "", UnitNone, 0, 0},
    {"YT_L_FSD", 1250, 68, {D, E}, "lattice site fraction y_L of an element", "", UnitNone, 0, 0},
    {"XT_L_FSD", 1251, 68, {D, E}, "lattice concentration y_L / V_L of an element", "", UnitNone, 0, 0},
    {"BETA_L_FSD", 1252, 68, {D, E}, "lattice site ratio beta_L of an element", "", UnitNone, 0, 0},
    {"V_L_FSD", 1253, 68, {D}, "lattice site volume V_L", "", UnitNone, 0, 0},
    {"YT_TK_FSD", 1254, 68, {D, K}, "trap site fraction y_T of trap k", "", UnitNone, 0, 0},
    {"XT_TK_FSD", 1255, 68, {D, K}, "trapped concentration of trap k", "", UnitNone, 0, 0},
    {"XTRAP_FSD", 1256, 68, {D, K}, "trap density of trap k", "", UnitNone, 0, 0},
    {"XTRAP_EFF_FSD", 1257, 68, {D, K}, "effective trap density of trap k", "", UnitNone, 0, 0},
    {"PR_FSD", 1258, 68, {D, K}, "trap partitioning ratio of trap k", "", UnitNone, 0, 0},
    {"BETA_TK_FSD", 1259, 68, {D, K}, "trap site ratio of trap k", "", UnitNone, 0, 0},
    {"V_TK_FSD", 1260, 68, {D, K}, "trap site volume of trap k", "", UnitNone, 0, 0},
    {"XT_TK_FSD_SUM", 1261, 68, {D, E, S}, "trapped concentration of an element on one trapping site", "", UnitNone, 0, 0},
    {"YT_L_CP", 1300, 68, {D, C, E}, "lattice site fraction of the couple element", "", UnitNone, 0, 0},
    {"YT_TK_CP", 1301, 68, {D, C, E}, "trap site fraction of the couple element", "", UnitNone, 0, 0},
    {"XT_L_CP", 1302, 68, {D, C, E}, "lattice concentration of the couple element", "", UnitNone, 0, 0},
    {"XT_TK_CP", 1303, 68, {D, C, E}, "trapped concentration of the couple element", "", UnitNone, 0, 0},
    {"XTRAP_CP", 1304, 68, {D, C, E}, "trap density of the couple", "", UnitNone, 0, 0},
    {"XTRAP_EFF_CP", 1305, 68, {D, C, E}, "effective trap density of the couple", "", UnitNone, 0, 0},
    {"PR_CP", 1306, 68, {D, C, E}, "partitioning ratio of the couple", "", UnitNone, 0, 0},
    {"BETA_L_CP", 1307, 68, {D, C, E}, "lattice site ratio of the couple element", "", UnitNone, 0, 0},
    {"BETA_TK_CP", 1308, 68, {D, C, E}, "trap site ratio of the couple element", "", UnitNone, 0, 0},
    // post processing: the size window of a precipitate phase
    {"PP_CUT_OFF_MEAN_RADIUS", 1400, 400, {Catalogue::PrecipitatePhase}, "mean radius of the precipitates in the size window", "", UnitNone, 0, 0},
    {"PP_CUT_OFF_NUMBER_DENSITY", 1401, 400, {Catalogue::PrecipitatePhase}, "number density of the precipitates in the size window", "", UnitNone, 0, 0},
    {"PP_CUT_OFF_PHASE_FRACTION", 1402, 400, {Catalogue::PrecipitatePhase}, "phase fraction of the precipitates in the size window (W: mass fraction)", "WP", UnitFraction, 0, 0},
    // constants
    {"pi", calc_code::PI, 100, {}, "Pi", "", UnitNone, 0, 0},
    {"NA", calc_code::NA, 100, {}, "Avogadro constant", "", UnitNone, 0, 0},
    {"kB", calc_code::KB, 100, {}, "Boltzmann constant", "", UnitNone, 0, 0},
    {"R", calc_code::R, 100, {}, "Universal gas constant", "", UnitNone, 0, 0},
    {"EC", calc_code::EC, 100, {}, "Elementary (Coulomb) charge", "", UnitNone, 0, 0},
};

} // namespace

void registerCoreCalcVariables(CVXCalcVariableCatalogue& catalogue)
{
    static constexpr const char* kOwner = "expressions";
    catalogue.RegisterRows(kOwner, kRows);

    const struct
    {
        int code;
        double value;
    } constants[] = {
        {calc_code::PI, kPi},
        {calc_code::NA, kAvogadro},
        {calc_code::KB, kBoltzmann},
        {calc_code::R, kGasConstant},
        {calc_code::EC, kElementaryCharge},
    };
    for (const auto& constant : constants) {
        const double value = constant.value;
        catalogue.SetGetter(
            constant.code,
            [value](EvaluationContext&, const CVXParseVariable&, const EvalIndices&, double& out) {
                out = value;
                return true;
            },
            kOwner);
    }
}

} // namespace core::expr
