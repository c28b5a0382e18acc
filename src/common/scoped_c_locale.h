#pragma once

#include <locale.h>

namespace common {

// Engine number formatting and parsing must not depend on the locale a host
// set (a German host would otherwise turn "250.00" into "250,00" in files and
// messages). A ScopedCLocale makes the C locale current for the calling thread
// while it lives; printf-style paths of the engine create one for the call.
// Other threads and the process-wide locale are not affected.
class ScopedCLocale
{
public:
    ScopedCLocale();
    ~ScopedCLocale();
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

    // The process-wide C locale object, for the *_l functions (strtod_l, ...).
    static locale_t handle();

private:
    locale_t previous_;
};

} // namespace common
