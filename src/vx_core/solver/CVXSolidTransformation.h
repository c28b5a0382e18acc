#pragma once

class CVXGibbs;

// A solid-state transformation record of a Gibbs system, owned and deleted by it.
class CVXSolidTransformation
{
public:
    explicit CVXSolidTransformation(CVXGibbs* gibbs) : Gibbs(gibbs) {}

    CVXGibbs* Gibbs = nullptr;
};
