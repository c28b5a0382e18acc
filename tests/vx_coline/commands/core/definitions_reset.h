#pragma once

// Removes the user variables, string variables and functions of the default
// system, which a kernel reset keeps, so that listings start empty, and puts
// the temperature back to the system's initial 1273.15 K.

#include "app/CVX_coreApp.h"
#include "gibbs/CVXGibbs.h"

#include <string>

namespace vx::test {

inline void RemoveUserDefinitions()
{
    CVXGibbs& g = CVX_coreApp::instance().defaultGibbs;
    while (!g.Variables.isEmpty()) g.RemoveVariable(std::string(g.GetVariableName(0)).c_str());
    while (g.StringVariableNames.GetSize() > 0)
        g.RemoveStringVariable(std::string(g.GetStringVariableName(0)).c_str());
    while (g.GetNumberOfFunctions() > 0) g.RemoveFunction(std::string(g.FunctionNames[0].GetString()).c_str());
    g.Temperature = 1273.15;
    g.TemperatureOffset = 0.0;
}

} // namespace vx::test
