#pragma once

#include <QString>

namespace coline2 {

// Where commands read further lines from when they need an answer. The engine
// holds one; the console of the windowed program installs its own.
class Input
{
public:
    virtual ~Input() = default;

    virtual QString readLine() = 0;
};

} // namespace coline2
