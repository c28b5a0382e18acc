#include "api/vx_core.h"

#include "io/category.h"
#include "io/print.h"

void VXC_EnableStdOut()
{
    vx::io::echoEnabled.store(true, std::memory_order_relaxed);
}

void VXC_DisableStdOut()
{
    vx::io::echoEnabled.store(false, std::memory_order_relaxed);
}

bool VXC_FlushStdOut()
{
    return vx::io::print(vx::io::Message, vx::io::flush);
}
