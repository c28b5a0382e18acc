// The cell simulation module: its start-up and the grid questions other
// parts of the engine ask. The module has no grid yet: no cells, so no cell
// is linked to a calculation node, and the only parameter kept is the
// current cell.
#include "cell/cell_module.h"

#include "api/vx_core.h"

#include "app/CVX_coreApp.h"

#include <atomic>

namespace {

constexpr int kCurrentCell = 1070;

std::atomic<int>& currentCell()
{
    static std::atomic<int> cell{0};
    return cell;
}

} // namespace

namespace vx::cell {

int InitializeModule(int)
{
    return 1;
}

int NumberOfCells()
{
    return 0;
}

void* CellNodeHandle(int)
{
    return nullptr;
}

int SetGlobalParameter(int code, int value)
{
    if (code != kCurrentCell) {
        CVX_coreApp::instance().ReportError("No such Variable");
        return 0;
    }
    currentCell() = value;
    return 1;
}

} // namespace vx::cell

int VXF_InitializeCAFEModule(int verbose) { return vx::cell::InitializeModule(verbose); }

int VXF_GetNumberOfCells() { return vx::cell::NumberOfCells(); }

void* VXF_GetCellNodeHandle(int cell) { return vx::cell::CellNodeHandle(cell); }

int VXF_SetGlobalParameter(int code, int value) { return vx::cell::SetGlobalParameter(code, value); }
