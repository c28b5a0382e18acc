#include "gibbs/CVXGibbsVariable.h"

#include "gibbs/CVXGibbs.h"
#include "gibbs/CVX_coreApp.h"

std::optional<double> CVXGibbsVariable::GetValue() const
{
    if (registered) {
        const int state = CVX_coreApp::instance().currentGibbs->ActiveState;
        const auto it = values.constFind(state);
        if (state < 0 || it == values.constEnd()) return std::nullopt;
        return *it;
    }
    if (values.isEmpty()) return std::nullopt;
    return values.value(0, 0.0);
}

bool CVXGibbsVariable::SetValue(double value)
{
    if (registered) return false;
    values.insert(0, value);
    return true;
}
