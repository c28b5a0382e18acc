#include "report_flag.h"

namespace common::report {

std::atomic<bool>& reportFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

} // namespace common::report
