#include "legacy/line_processor.h"

#include "api/export_guard.h"
#include "api/vx_core.h"

namespace vx::legacy {
namespace {

LineProcessor& processor()
{
    static LineProcessor installed = nullptr;
    return installed;
}

} // namespace

void SetLineProcessor(LineProcessor p) { processor() = p; }

LineProcessor GetLineProcessor() { return processor(); }

int ProcessLine(const char* line)
{
    constexpr int kNotProcessed = 1;
    const LineProcessor p = processor();
    return p && line ? p(line) : kNotProcessed;
}

} // namespace vx::legacy

int VXCOL_ProcessCommandLineInputNewColineConst(const char* line)
{
    constexpr int kNotProcessed = 1;
    return vx::api::guardedExport("VXCOL_ProcessCommandLineInputNewColineConst", kNotProcessed,
                                  [&] { return vx::legacy::ProcessLine(line); });
}
