#include "api/export_guard.h"

#include <exception>
#include <string>

namespace vx::api::detail {

void reportExportException(const char* function) noexcept
{
    try {
        std::string text;
        try {
            throw;
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {
            text = "unknown exception";
        }
        vx::io::print(vx::io::Error, function, ": ", text, vx::io::endl);
    } catch (...) {
        // A failing sink must not turn a reported failure into a crash.
    }
}

} // namespace vx::api::detail
