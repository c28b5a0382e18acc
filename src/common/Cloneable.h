#pragma once

namespace common {

// Interface of objects that are copied through a base pointer.
class Cloneable
{
public:
    virtual ~Cloneable() = default;
    // A new heap copy of the most-derived object; the caller owns it.
    virtual Cloneable* clone() const = 0;

protected:
    Cloneable() = default;
    Cloneable(const Cloneable&) = default;
    Cloneable& operator=(const Cloneable&) = default;
};

} // namespace common
