#include "phase/DenseArray.h"

#include <gtest/gtest.h>

namespace {

TEST(DenseArray, ResizeZeroesEvenWithTheSameDimensions)
{
    DoubleMatrix m(2, 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = 1.0 + i * 3 + j;
    m.Resize(2, 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(m(i, j), 0.0);

    m.Resize(0, 5); // a zero product holds nothing
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.Count(), 0u);
}

TEST(DenseArray, CopyKeepsDimensionsAndRowMajorOrder)
{
    DoubleMatrix source(2, 3);
    for (int k = 0; k < 6; ++k) source.Data()[k] = 0.5 * k;
    DoubleMatrix copy;
    copy.Copy(source);
    ASSERT_EQ(copy.Rows(), 2);
    ASSERT_EQ(copy.Cols(), 3);
    EXPECT_EQ(copy(1, 0), 1.5); // row 1 starts at element 3
    for (int k = 0; k < 6; ++k) EXPECT_EQ(copy.Data()[k], source.Data()[k]);

    // Copying over an equal-sized block keeps the block.
    const double* block = copy.Data();
    source(0, 0) = 42.0;
    copy.Copy(source);
    EXPECT_EQ(copy.Data(), block);
    EXPECT_EQ(copy(0, 0), 42.0);
}

TEST(DenseArray, FreeAndZeroOnEmptyContainersAreHarmless)
{
    IntMatrix never;
    never.Free();
    never.Free();
    EXPECT_TRUE(never.IsEmpty());
    EXPECT_EQ(never.Rows(), 0);

    DoubleMatrix empty;
    empty.Zero();
    EXPECT_TRUE(empty.IsEmpty());

    IntMatrix used(3, 2);
    used(2, 1) = 7;
    used.Free();
    used.Free();
    EXPECT_TRUE(used.IsEmpty());
    EXPECT_EQ(used.Cols(), 0);
}

TEST(DenseArray, ThreeIndexLayout)
{
    DoubleArray3 a;
    a.Resize(2, 3, 4);
    a(1, 2, 3) = 9.0;
    EXPECT_EQ(a.Data()[23], 9.0); // (1 * 3 + 2) * 4 + 3
    EXPECT_EQ(a.Count(), 24u);
    a.Zero();
    EXPECT_EQ(a(1, 2, 3), 0.0);
}

} // namespace
