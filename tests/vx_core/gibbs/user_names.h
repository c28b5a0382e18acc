#pragma once

#include "gibbs_fixture.h"

namespace vx::test {

// The default system's user variables, string variables and user functions
// as in a new system (only "x", 0). The kernel reset keeps them, so tests
// that create names start and end with this.
inline void ForgetUserNames(CVXGibbs& gibbs)
{
    for (int i = 0; i < gibbs.Functions.GetSize(); ++i) delete gibbs.Functions[i];
    gibbs.Functions.SetSize(0);
    gibbs.FunctionNames.SetSize(0);
    gibbs.StringVariableNames.SetSize(0);
    gibbs.StringVariableValues.SetSize(0);
    gibbs.Variables.clear();
    gibbs.SetVariableValue("x", 0.0, false);
}

// A Gibbs test that creates user names in the default system.
class UserNamesTest : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ForgetUserNames(Gibbs());
    }
    void TearDown() override
    {
        ForgetUserNames(Gibbs());
        GibbsTest::TearDown();
    }
};

} // namespace vx::test
