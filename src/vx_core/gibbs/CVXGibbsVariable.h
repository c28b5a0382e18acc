#pragma once

#include <QByteArray>
#include <QHash>

#include <optional>

// One user variable of a Gibbs system. A variable registered by the host keeps
// one value per calculation state; any other keeps its one value under key 0.
struct CVXGibbsVariable
{
    QByteArray name;
    bool registered = false;
    QHash<int, double> values;

    // Registered: the host's user-variable callback answers when it is set,
    // whatever is stored; without it the value of the current system's active
    // state (none without one). Otherwise the value under key 0 (0.0 when it
    // is missing), none while no value was ever stored.
    std::optional<double> GetValue() const;
    // Stores the value under key 0; a registered variable is left unchanged
    // (false), its values come from the host.
    bool SetValue(double value);
    // A registered variable that has a value stores, under the current
    // system's active state, the callback's value (-1.0 without a callback).
    // Nothing for other variables.
    void Update();
};
