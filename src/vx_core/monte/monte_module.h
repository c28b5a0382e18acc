#pragma once

// The Monte Carlo module as the engine sees it (monte_module.cpp); the VXM_
// exports forward here.
namespace vx::monte {

// 1 (nothing to reset yet).
int InitializeModule(int verbose);

} // namespace vx::monte
