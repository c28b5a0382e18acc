// Hosts find the calculation, variable-name, composition, node and database
// exports by name: each must be a dynamic symbol of libvx_core.so.
#include "vx_core/api/vx_core.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(EngineInterfaceExports, EveryNameResolvesByDlsym)
{
    Dl_info info{};
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&VXC_CalcEquilibrium), &info) && info.dli_fname);
    void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << dlerror();
    const char* const names[] = {
        "VXC_AppendTFM_Parameter", "VXC_CheckDBReload", "VXC_CreateNewCompositionTable", "VXC_CreateNewNode",
        "VXC_CreateNewNodeGroup", "VXC_DuplicateGibbsProps", "VXC_DuplicatePrecDomainSettings",
        "VXC_ExpandVariableWildcards", "VXC_GetActiveCompositionTableIndex", "VXC_GetBaseTemperature",
        "VXC_GetBufferVariables", "VXC_GetParticleArrayVariables", "VXC_GetGrainArrayVariables",
        "VXC_GetCalcStatus", "VXC_GetCalcVariable", "VXF_GetNumberOfCells", "VXF_GetCellNodeHandle",
        "VXF_SetGlobalParameter",
        "VXC_GetCalcVariableFromNodeHandle", "VXC_GetCalcVariableHelpText", "VXC_GetCategoryVariables",
        "VXC_GetChemicalDiffusionCoefficient", "VXC_GetChemicalPotentialInPhase",
        "VXC_GetCompositionTableIndex", "VXC_GetCompositionTableProperty", "VXC_GetDBElement",
        "VXC_GetDBElementIndex", "VXC_GetDBPhase", "VXC_GetDBPhaseIndex", "VXC_GetDeriveChemPot",
        "VXC_GetDeriveChemPot_2", "VXC_GetDiffusionCoefficient", "VXC_GetDiffusionMobility", "VXC_GetElement",
        "VXC_GetElementCompositionControl", "VXC_GetElementIndex", "VXC_GetEpsDotValue",
        "VXC_GetEquilibriumVacancyConcentration", "VXC_GetExcessTemperature", "VXC_GetExtrapolatedChemPot",
        "VXC_GetExtrapolatedChemPotInPhase", "VXC_GetExtrapolatedReducedChemPot",
        "VXC_GetExtrapolatedReducedChemPotInPhase", "VXC_GetExtrapolatedX", "VXC_GetExtrapolatedXReduced",
        "VXC_GetGlobalChemicalPotential", "VXC_GetGlobalCompositionIntoArray",
        "VXC_GetGlobalReducedChemicalPotential", "VXC_GetIntrinsicDiffusionCoefficient",
        "VXC_GetL1kjCoefficient", "VXC_GetLatticeVacancyConcentration", "VXC_GetMolarGibbsEnergy",
        "VXC_GetMolarMass", "VXC_GetMolarMassOfPhase", "VXC_GetMolarVolume", "VXC_GetMolarVolumeOfPhase",
        "VXC_GetNodeByName", "VXC_GetNodeExtraDataPtr", "VXC_GetNodeGroupIndex",
        "VXC_GetNodeGroupIndexFromHandle", "VXC_GetNodeGroupName", "VXC_GetNodeGroupProtect",
        "VXC_GetNodeGroupUserData", "VXC_GetNodeHandle", "VXC_GetNodeID", "VXC_GetNodeName",
        "VXC_GetNodeUserData", "VXC_GetNumDBElements", "VXC_GetNumDBPhases", "VXC_GetNumElements",
        "VXC_GetNumPhysicalParameters", "VXC_GetNumVariableCategories", "VXC_GetNumberOfCompositionTables",
        "VXC_GetNumberOfNodeGroups", "VXC_GetNumberOfNodesInGroup", "VXC_GetOpenDatabaseFileChar",
        "VXC_GetParsedCalcVarFromNodeHandle", "VXC_GetPhysicalParameterCode", "VXC_GetPhysicalParameterIndex",
        "VXC_GetPressure", "VXC_GetReducedDeriveChemPot", "VXC_GetReferenceElementIndex",
        "VXC_GetSelectedNodeHandle", "VXC_GetSimulationTime", "VXC_GetSubstitutionalElementFraction",
        "VXC_GetTFM_FunctionData", "VXC_GetTFM_NumFunctions", "VXC_GetTemperature", "VXC_GetThermFktMgrHandle",
        "VXC_GetTotalAmountOfElement", "VXC_GetTotalUFractionOfElement", "VXC_GetTracerDiffusionCoefficient",
        "VXC_GetVXVariable", "VXC_GetVacancyIndex", "VXC_GetVariableCategory", "VXC_IsElementStochiometric",
        "VXC_IsPhasePossible", "VXC_IsSubstitutionalElement", "VXC_IsValidNode", "VXC_IsValidNodeGroup",
        "VXC_IsValidNodeHandle", "VXC_LookupTFM_Function", "VXC_OpenDatabaseFile", "VXC_ProtectNodeGroup",
        "VXC_ReadComposition", "VXC_ReadDatabaseFile", "VXC_RemoveCompositionTable", "VXC_RemoveDiffusionData",
        "VXC_RemoveNode", "VXC_RemoveNodeGroup", "VXC_RemovePhysicalData", "VXC_SaveComposition",
        "VXC_SaveDefaultComposition", "VXC_SelectDBElement", "VXC_SelectDBPhase",
        "VXC_SetActiveCompositionTable", "VXC_SetAllStartValues", "VXC_SetBaseTemperature",
        "VXC_SetCompositionFromParent", "VXC_SetCompositionTableProperty", "VXC_SetDefaultReferenceElement",
        "VXC_SetElementCompositionControl", "VXC_SetExcessTemperature", "VXC_SetGlobalCompositionFromArray",
        "VXC_SetLatticeVacancyConcentration", "VXC_SetNodeGroupUserData", "VXC_SetNodeUserData",
        "VXC_SetPhaseComposition", "VXC_SetPressure", "VXC_SetReferenceElement", "VXC_SetSelectedNode",
        "VXC_SetSimulationTime", "VXC_SetTFM_FunctionData", "VXC_SetTemperature", "VXC_SetTest",
        "VXC_SetTotalAmountOfElement", "VXC_SetTotalUFractionOfElement", "VXC_TestExistFile",
        "VXC_TestValidExpression", "VXC_TestValidFunctionExpression", "VXC_TransferCompositionIntoPhase",
        "VXC_UpdateComposition", "VXC_VariableCode", "VXC_VariableName", "VXC_ViewCompositionFile",
    };
    for (const char* name : names) EXPECT_NE(dlsym(library, name), nullptr) << name;
    dlclose(library);
}

// Until the cell simulation has a grid: no cells, no node behind a cell, and
// only the current cell (1070) as parameter.
TEST(EngineInterfaceExports, CellGridIsEmptyAndKeepsOnlyTheCurrentCell)
{
    EXPECT_EQ(VXF_GetNumberOfCells(), 0);
    EXPECT_EQ(VXF_GetCellNodeHandle(0), nullptr);
    EXPECT_EQ(VXF_SetGlobalParameter(1070, 3), 1);
    EXPECT_EQ(VXF_SetGlobalParameter(1071, 3), 0);
}

} // namespace
