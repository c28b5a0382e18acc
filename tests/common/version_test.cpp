#include "version.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using common::version;

namespace {

struct ParseCase
{
    const char* text;
    quint64 value;
};

class VersionParse : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(VersionParse, PacksComponents)
{
    const version v(std::string(GetParam().text), '.');
    EXPECT_EQ(v.value(), GetParam().value) << std::hex << v.value();
    EXPECT_EQ(v.separator(), '.');
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VersionParse,
    ::testing::Values(ParseCase{"", 0}, ParseCase{"6", 0x0006'0000'0000}, ParseCase{"6.11", 0x0006'000B'0000},
                      ParseCase{"6.11.", 0x0006'000B'0000}, ParseCase{" 6.11.47 ", 0x0006'000B'002F},
                      ParseCase{"6.11beta.2", 0x0006'000B'0002}, ParseCase{"+5.1.1", 0x0005'0001'0001},
                      ParseCase{"6.-1.0", 0x0006'FFFF'0000}, ParseCase{"65535.0.65535", 0xFFFF'0000'FFFF},
                      // A fourth component lands in bits 48-63; a fifth pushes the first out.
                      ParseCase{"1.2.3.4", 0x0001'0002'0003'0004},
                      ParseCase{"1.2.3.4.5", 0x0002'0003'0004'0005}));

TEST(Version, RejectsComponentsWithoutNumber)
{
    for (const char* text : {"6..47", ".", "6.x.1", "6.70000.1", "x", "6.11.-"}) {
        SCOPED_TRACE(text);
        try {
            version::parse(text, '.');
            ADD_FAILURE() << "no error";
        } catch (const common::exc::VersionFromStringFormatError& e) {
            EXPECT_EQ(e.message(), std::string("Can't extract version number X.Y.Z from input string ") + text + "!");
            EXPECT_EQ(e.source(), "N/A");
            EXPECT_EQ(e.position(), "N/A");
        }
    }
    try {
        version::parse("1_y", '_');
        ADD_FAILURE() << "no error";
    } catch (const common::exc::VersionFromStringFormatError& e) {
        EXPECT_EQ(e.message(), "Can't extract version number X_Y_Z from input string 1_y!");
    }
}

TEST(Version, TextIsSplitAtPointsWhateverTheSeparator)
{
    const version v(std::string("6_11_47"), '_');
    EXPECT_EQ(v.toString(), "6_0_0");
    const version q(QStringLiteral("6.11.47"), '-');
    EXPECT_EQ(q.toString(), "6-11-47");
    EXPECT_EQ(version::parse("6_11_47", '_').toString(), "6_11_47");
}

TEST(Version, EqualitySeesAllBitsOrderingOnlyTheFields)
{
    const version four(std::string("1.2.3.4"), '.');
    const version three(2, 3, 4, '.');
    EXPECT_EQ(four.major(), 2);
    EXPECT_EQ(four.minor(), 3);
    EXPECT_EQ(four.patch(), 4);
    EXPECT_FALSE(four == three);
    EXPECT_FALSE(four < three);
    EXPECT_FALSE(three < four);

    // Fields compare in order, not by weight or sum.
    EXPECT_TRUE(version(6, 11, 47, '.') < version(6, 12, 0, '.'));
    EXPECT_TRUE(version(6, 65535, 65535, '.') < version(7, 0, 0, '.'));
    EXPECT_TRUE(version(6, 11, 46, '.') < version(6, 11, 47, '.'));
    EXPECT_FALSE(version(6, 11, 47, '.') < version(6, 11, 47, '_'));
    EXPECT_TRUE(version(6, 11, 47, '.') == version(6, 11, 47, '_'));
}

TEST(Version, ConstructorsAndSettersKeepSixteenBits)
{
    const version worked(6, 11, 47, '.');
    EXPECT_EQ(worked.value(), 0x0000'0006'000B'002Full);
    EXPECT_EQ(version(0x10006, 11, 47, '.').value(), worked.value());
    EXPECT_EQ(version(6, 11, 1, 5, '.').patch(), 1005);
    EXPECT_EQ(version(0x1234'0006'000B'002Full, '_').value(), 0x1234'0006'000B'002Full);

    version v(std::string("9.6.11.47"), '_');
    v.setMinor(12);
    EXPECT_EQ(v.value(), 0x0000'0006'000C'002Full); // bits 48-63 cleared
    EXPECT_EQ(v.separator(), '_');
    v.setMajor(0x10007);
    v.setPatch(1);
    EXPECT_EQ(v.toString(), "7_12_1");

    version a(1, 2, 3, '.');
    version b(4, 5, 6, '_');
    a.swap(b);
    EXPECT_EQ(a.toString(), "4_5_6");
    EXPECT_EQ(b.toString(), "1.2.3");
}

TEST(Version, TextForms)
{
    struct Case
    {
        version v;
        const char* plain;
        const char* padded;
        const char* release;
    };
    const Case cases[] = {
        {version(6, 11, 47, '.'), "6.11.47", "0006.0011.0047", "06.11.0.047"},
        {version(6, 11, 1005, '.'), "6.11.1005", "0006.0011.1005", "06.11.1.005"},
        {version(0, 0, 0, '.'), "0.0.0", "0000.0000.0000", "00.00.0.000"},
        // Widths are minimums: wider numbers print whole.
        {version(123, 45678, 65535, '.'), "123.45678.65535", "0123.45678.65535", "123.45678.1.64535"},
        {version(6, 11, 1000, '_'), "6_11_1000", "0006_0011_1000", "06_11_1_000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(c.v.toString(), c.plain);
        EXPECT_EQ(c.v.toQString(), QString::fromLatin1(c.plain));
        EXPECT_EQ(c.v.toPaddedString(), c.padded);
        EXPECT_EQ(c.v.toPaddedQString(), QString::fromLatin1(c.padded));
        EXPECT_EQ(c.v.toReleaseString(), c.release);
        std::ostringstream out;
        out << c.v;
        EXPECT_EQ(out.str(), c.plain);
    }
}

TEST(Version, CompactNumbers)
{
    EXPECT_EQ(version::toNumber(6, 11, 0, 47), 6110047);
    EXPECT_EQ(version::fromNumber(6110047).toReleaseString(), "06.11.0.047");
    EXPECT_EQ(version::fromNumber(5330000).toString(), "5.33.0");
    EXPECT_EQ(version::fromNumber(5330000).toReleaseString(), "05.33.0.000");
    EXPECT_EQ(version::fromNumber(6051005).toReleaseString(), "06.05.1.005");
    EXPECT_EQ(version::fromNumber(6110047, '_').separator(), '_');
    EXPECT_TRUE(version::fromNumber(6040148) < version::fromNumber(6050015));
}

TEST(Version, BinaryFormIsNineBytes)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << version(6, 11, 47, '.');
    }
    EXPECT_EQ(bytes.toHex(' '), QByteArray("2e 00 00 00 06 00 0b 00 2f"));

    QByteArray other;
    const version written(std::string("9.6.11.47"), '_');
    {
        QDataStream out(&other, QIODevice::WriteOnly);
        out << written;
    }
    QDataStream in(other);
    version read;
    in >> read;
    EXPECT_EQ(read.value(), written.value());
    EXPECT_EQ(read.separator(), '_');
    EXPECT_TRUE(in.atEnd());
}

TEST(Version, TextStreamReadsOneWordAndKeepsTheSeparator)
{
    std::istringstream in("  6.11.47 next");
    version v(1, 2, 3, '_');
    in >> v;
    EXPECT_EQ(v.toString(), "6_11_47");
    EXPECT_EQ(in.peek(), ' ');
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "next");

    std::istringstream bad("6.x.1");
    EXPECT_THROW(bad >> v, common::exc::VersionFromStringFormatError);

    std::istringstream empty("");
    in >> v;
    empty >> v;
    EXPECT_EQ(v.toString(), "6_11_47"); // nothing read, nothing changed
}

} // namespace
