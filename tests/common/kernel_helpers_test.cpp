#include "kernel_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

TEST(KernelCompare, CompareNoCaseIsAnEqualityTestWithLengthFirst)
{
    EXPECT_EQ(CompareNoCase("Pd_Sum", "PD_SUM"), 0);
    EXPECT_EQ(CompareNoCase("", ""), 0);
    EXPECT_EQ(CompareNoCase("ab", "abc"), -1);
    EXPECT_EQ(CompareNoCase("abc", "ab"), 1);
    // Equal lengths carry no order: a difference is 1 either way.
    EXPECT_EQ(CompareNoCase("abc", "abd"), 1);
    EXPECT_EQ(CompareNoCase("abd", "abc"), 1);
}

TEST(KernelCompare, CompareNoCaseNTakesTheZeroByteIntoAccount)
{
    EXPECT_EQ(CompareNoCaseN("abc", "ABCd", 3), 0);
    EXPECT_EQ(CompareNoCaseN("abc", "ABC", 10), 0);  // both end at the same place
    EXPECT_EQ(CompareNoCaseN("abc", "abcd", 4), 1);  // the shorter first text is "smaller"
    EXPECT_EQ(CompareNoCaseN("abcd", "abc", 4), -1);
    EXPECT_EQ(CompareNoCaseN("a", "b", 1), 1);
    EXPECT_EQ(CompareNoCaseN("b", "a", 1), -1);
    EXPECT_EQ(CompareNoCaseN("x", "y", 0), 0);
    // Bytes are compared as signed values: 0xC3 sorts below the zero byte.
    EXPECT_EQ(CompareNoCaseN("a", "a\xC3", 2), -1);
}

TEST(KernelCompare, IsFinite)
{
    EXPECT_TRUE(IsFinite(std::numeric_limits<double>::max()));
    EXPECT_TRUE(IsFinite(-std::numeric_limits<double>::denorm_min()));
    EXPECT_FALSE(IsFinite(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(IsFinite(-std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(IsFinite(std::nan("")));
}

TEST(RawStream, ValuesAreLittleEndianBytes)
{
    std::ostringstream os(std::ios::binary);
    WriteRaw(os, std::int32_t(0x01020304));
    WriteRaw(os, std::int16_t(0x0506));
    WriteRaw(os, 'A');
    WriteRaw(os, std::uint8_t(0xFE));
    WriteRaw(os, "hi");
    WriteRaw(os, 1.0);
    const std::string expected("\x04\x03\x02\x01\x06\x05" "A\xFE" "hi\0" "\0\0\0\0\0\0\xF0\x3F", 19);
    EXPECT_EQ(os.str(), expected);

    std::istringstream is(os.str(), std::ios::binary);
    std::int32_t i = 0;
    std::uint16_t s = 0;
    char c = 0;
    std::uint8_t b = 0;
    ReadRaw(is, i);
    ReadRaw(is, s);
    ReadRaw(is, c);
    ReadRaw(is, b);
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(s, 0x0506);
    EXPECT_EQ(c, 'A');
    EXPECT_EQ(b, 0xFE);
    is.ignore(3);
    double d = 0;
    EXPECT_TRUE(ReadRaw(is, d));
    EXPECT_EQ(d, 1.0);
    EXPECT_FALSE(ReadRaw(is, d)); // nothing left
}

TEST(RawStream, CountFormIsTwoOrSixBytes)
{
    const struct
    {
        std::uint32_t count;
        std::string bytes;
    } cases[] = {
        {0, std::string("\0\0", 2)},
        {0xFFFE, "\xFE\xFF"},
        {0xFFFF, std::string("\xFF\xFF\xFF\xFF\0\0", 6)},
        {0x12345678, "\xFF\xFF\x78\x56\x34\x12"},
    };
    for (const auto& c : cases) {
        std::ostringstream os(std::ios::binary);
        WriteCount(os, c.count);
        EXPECT_EQ(os.str(), c.bytes) << c.count;
        std::istringstream is(c.bytes, std::ios::binary);
        std::uint32_t back = 1;
        ReadCount(is, back);
        EXPECT_EQ(back, c.count);
    }
}
