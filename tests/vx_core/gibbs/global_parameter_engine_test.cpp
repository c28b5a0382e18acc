// The Gibbs system's own code operations, as callers inside the engine use
// them without the exported layer (which only adds the report of an unknown
// code).
#include "gibbs/CVXGibbs.h"

#include <gtest/gtest.h>

namespace {

TEST(GlobalParameterEngine, ReadOnlyAndIgnoredCodes)
{
    CVXGibbs g;
    // 101 and 102 tell whether the last stepped calculation varied the
    // para-equilibrium constraints; the sort order has nothing to do with it.
    g.reverseSortOrder = 1;
    const struct
    {
        int varied;
        int code101;
        int code102;
    } runs[] = {{0, 1, 0}, {1, 0, 1}};
    for (const auto& r : runs) {
        g.varyParaConstraints = r.varied;
        g.varyGlobalComposition = 1 - r.varied;
        int value = -1;
        EXPECT_TRUE(g.GetGlobalParameter(101, value));
        EXPECT_EQ(value, r.code101) << r.varied;
        EXPECT_TRUE(g.GetGlobalParameter(102, value));
        EXPECT_EQ(value, r.code102) << r.varied;
        EXPECT_FALSE(g.SetGlobalParameter(102, 1));
    }

    // 23 is accepted on both sides and neither stores nor reads anything.
    int untouched = 77;
    EXPECT_TRUE(g.SetGlobalParameter(23, 5));
    EXPECT_TRUE(g.GetGlobalParameter(23, untouched));
    EXPECT_EQ(untouched, 77);

    // The Celsius switch is an integer setting kept as 0/1: the double
    // setter takes it (truncated), the double getter does not answer it.
    EXPECT_TRUE(g.SetGlobalParameter(1025, 4));
    EXPECT_EQ(g.KineticTemperaturesInCelsius, 1);
    EXPECT_TRUE(g.SetGlobalDoubleParameter(1025, 0.7));
    EXPECT_EQ(g.KineticTemperaturesInCelsius, 0);
    double kept = 42.0;
    EXPECT_FALSE(g.GetGlobalDoubleParameter(1025, kept));
    EXPECT_EQ(kept, 42.0);
}

} // namespace
