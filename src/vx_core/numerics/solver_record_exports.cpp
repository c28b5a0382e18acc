#include "common/export_guard.h"
#include "numerics/vxs.h"
#include "numerics/solver_result.h"

#include <algorithm>
#include <cstring>
#include <string>

VXS_Result* VXS_GetSolverResultPtr()
{
    return &vx::numerics::record();
}

void VXS_SaveSolverStatus()
{
    vx::numerics::savedRecord() = vx::numerics::record();
}

void VXS_RestoreSolverStatus()
{
    vx::numerics::record() = vx::numerics::savedRecord();
}

void VXS_GetSolverErrorText(int code, char* buffer, int size)
{
    common::exports::guardedExport("VXS_GetSolverErrorText", [&] {
        // Hosts pass fixed buffers; a text that does not fit is cut rather
        // than refused, and a buffer without room for the terminator is left alone.
        if (!buffer || size <= 0) return;
        const std::string text = vx::numerics::statusText(code);
        const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size) - 1);
        std::memcpy(buffer, text.data(), count);
        buffer[count] = '\0';
    });
}
