#pragma once

// The cell simulation module as the engine sees it (cell_module.cpp); the VXF_
// exports forward here.
namespace vx::cell {

// 1 (nothing to set up yet).
int InitializeModule(int verbose);
int NumberOfCells();
// The calculation node linked to the cell, or null.
void* CellNodeHandle(int cell);
// Only the current cell (code 1070) is kept: 1, else "No such Variable" is
// reported and 0 returned.
int SetGlobalParameter(int code, int value);

} // namespace vx::cell
