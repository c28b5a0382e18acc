#include "export_guard.h"

#include "error_report.h"

#include <exception>
#include <string>

namespace common::exports::detail {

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
        reportError((std::string(function) + ": " + text).c_str());
    } catch (...) {
        // Out of memory for the text: nothing more can be said.
    }
}

} // namespace common::exports::detail
