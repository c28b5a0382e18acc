#pragma once

class CVXGibbs;

namespace core {

// The simple microstructure-evolution model of a Gibbs system. The system
// owns it and deletes it through the base class.
class SimpleMse
{
public:
    explicit SimpleMse(CVXGibbs& gibbs) : gibbs_(&gibbs) {}
    SimpleMse(const SimpleMse&) = delete;
    SimpleMse& operator=(const SimpleMse&) = delete;
    virtual ~SimpleMse();

    CVXGibbs& GetGibbs() const { return *gibbs_; }

private:
    CVXGibbs* gibbs_;
};

} // namespace core
