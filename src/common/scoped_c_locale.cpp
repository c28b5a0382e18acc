#include "scoped_c_locale.h"

#include <cstdlib>

namespace common {

locale_t ScopedCLocale::handle()
{
    // Created once and never freed: threads may still format while the
    // process shuts down.
    static const locale_t c = [] {
        const locale_t l = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (!l) std::abort(); // "C" always exists; failing here means no memory at start-up
        return l;
    }();
    return c;
}

ScopedCLocale::ScopedCLocale()
    : previous_(uselocale(handle()))
{
}

ScopedCLocale::~ScopedCLocale()
{
    uselocale(previous_);
}

} // namespace common
