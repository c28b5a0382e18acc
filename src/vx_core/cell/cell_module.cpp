// The cell simulation module: its start-up and the grid questions other
// parts of the engine ask. The module has no grid yet: no cells, so no cell
// is linked to a calculation node, and the only parameter kept is the
// current cell.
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

int VXF_InitializeCAFEModule(int)
{
    return 1;
}

int VXF_GetNumberOfCells()
{
    return 0;
}

void* VXF_GetCellNodeHandle(int)
{
    return nullptr;
}

int VXF_SetGlobalParameter(int code, int value)
{
    if (code != kCurrentCell) {
        CVX_coreApp::instance().ReportError("No such Variable");
        return 0;
    }
    currentCell() = value;
    return 1;
}
