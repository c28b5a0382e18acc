#include "gibbs/CVXGibbsVariable.h"

#include "gibbs/CVXGibbs.h"
#include "app/CVX_coreApp.h"

std::optional<double> CVXGibbsVariable::GetValue() const
{
    if (registered) {
        const CVX_coreApp& app = CVX_coreApp::instance();
        if (app.userVariableCallback) return app.userVariableCallback(name.constData());
        const int state = app.currentGibbs->ActiveState;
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

void CVXGibbsVariable::Update()
{
    if (!registered) return;
    const CVX_coreApp& app = CVX_coreApp::instance();
    const int state = app.currentGibbs->ActiveState;
    // With a callback the value is always valid; ask the host only once.
    if (app.userVariableCallback)
        values.insert(state, app.userVariableCallback(name.constData()));
    else if (GetValue())
        values.insert(state, -1.0);
}
