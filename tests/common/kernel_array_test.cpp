#include "ChunkedDataStream.h"
#include "CVXNameTable.h"
#include "exceptions.h"
#include "myCArray.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using StringArray = myCArray<CVXString>;

std::vector<std::string> texts(const StringArray& a)
{
    std::vector<std::string> out;
    for (int i = 0; i < a.GetSize(); ++i) out.emplace_back(a[i].GetString());
    return out;
}

StringArray makeArray(std::initializer_list<const char*> items)
{
    StringArray a;
    for (const char* item : items) a.SetAtGrow(a.GetSize(), item);
    return a;
}

} // namespace

TEST(KernelArray, GrowthSteps)
{
    myCArray<int, int> a;
    a.SetSize(1);
    EXPECT_EQ(a.GetAllocatedSize(), 1);
    std::vector<int> blocks{a.GetAllocatedSize()};
    for (int i = 1; i < 60; ++i) {
        a.SetAtGrow(i, i);
        if (a.GetAllocatedSize() != blocks.back()) blocks.push_back(a.GetAllocatedSize());
    }
    // Steps of 4 while the size is below 40, then an eighth of the size.
    EXPECT_EQ(blocks, (std::vector<int>{1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 46, 51, 57, 64}));
    for (int i = 0; i < 60; ++i) ASSERT_EQ(a[i], i);

    const struct
    {
        int size;
        int grown;
    } full[] = {{100, 112}, {8191, 9214}, {10000, 11024}, {100000, 101024}};
    for (const auto& c : full) {
        myCArray<double, double> d;
        d.SetSize(c.size);
        d.SetSize(c.size + 1);
        EXPECT_EQ(d.GetAllocatedSize(), c.grown) << c.size;
        // A request beyond the step is allocated exactly.
        d.SetSize(3 * c.size);
        EXPECT_EQ(d.GetAllocatedSize(), 3 * c.size);
    }
}

TEST(KernelArray, GrowByAndShrinking)
{
    myCArray<int, int> a;
    a.SetSize(2, 10);
    a.SetSize(3);
    EXPECT_EQ(a.GetAllocatedSize(), 12);
    a.SetSize(13, -1); // -1 keeps the stored grow-by
    EXPECT_EQ(a.GetAllocatedSize(), 22);
    a.SetSize(40);
    EXPECT_EQ(a.GetAllocatedSize(), 40);

    for (int i = 0; i < 40; ++i) a[i] = i + 1;
    a.SetSize(5);
    EXPECT_EQ(a.GetAllocatedSize(), 40);
    a.SetSize(8);
    EXPECT_EQ(a[4], 5);
    EXPECT_EQ(a[5], 0); // zero again, not the old value
    EXPECT_EQ(a[7], 0);

    a.SetSize(-4);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetAllocatedSize(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_THROW(a.SetAtGrow(-1, 1), common::exc::OutOfBoundsException);
}

TEST(KernelArray, ValuesAliasingTheBlockSurviveGrowth)
{
    myCArray<int, const int&> a;
    a.SetSize(1);
    a[0] = 42;
    a.SetAtGrow(7, a[0]);
    EXPECT_EQ(a[7], 42);
    a.InsertAt(0, a[7], 3);
    EXPECT_EQ(a.GetSize(), 11);
    EXPECT_EQ(a[0], 42);
    EXPECT_EQ(a[3], 42);
}

TEST(KernelArray, PointerArraysNeverOwn)
{
    int x = 1, y = 2;
    myCArray<void*, void*> a;
    a.SetAtGrow(1, &y);
    EXPECT_EQ(a[0], nullptr);
    a.InsertAt(0, &x);
    EXPECT_EQ(a[0], &x);
    EXPECT_EQ(a[2], &y);
    a.RemoveAt(0, 2);
    EXPECT_EQ(a.GetSize(), 1);
    EXPECT_EQ(a[0], &y);
}

TEST(KernelStringArray, InsertRemoveAppendFind)
{
    StringArray a = makeArray({"a", "b", "c", "d"});
    a.RemoveAt(2, 3); // passes the end: nothing
    EXPECT_EQ(texts(a), (std::vector<std::string>{"a", "b", "c", "d"}));
    a.RemoveAt(1, 2);
    EXPECT_EQ(texts(a), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(a.GetAllocatedSize(), 5);

    a.InsertAt(1, "x", 2);
    EXPECT_EQ(texts(a), (std::vector<std::string>{"a", "x", "x", "d"}));
    a.InsertEmpty(6, 1);
    EXPECT_EQ(texts(a), (std::vector<std::string>{"a", "x", "x", "d", "", "", ""}));
    a.InsertAt(0, CVXString("first"));
    EXPECT_EQ(a[0].GetString(), std::string("first"));

    StringArray b = makeArray({"p", "q"});
    EXPECT_EQ(b.Append(b), 2);
    EXPECT_EQ(texts(b), (std::vector<std::string>{"p", "q", "p", "q"}));
    b.InsertAt(1, makeArray({"m", "n"}));
    EXPECT_EQ(texts(b), (std::vector<std::string>{"p", "m", "n", "q", "p", "q"}));
    b.InsertAt(1, StringArray());
    EXPECT_EQ(b.GetSize(), 6);

    EXPECT_EQ(b.Find("q"), 3);
    EXPECT_EQ(b.Find("Q"), -1);
    EXPECT_EQ(b.Find(nullptr), -1);

    StringArray c;
    c.Copy(b);
    EXPECT_EQ(texts(c), texts(b));
    c.Copy(makeArray({"only"}));
    EXPECT_EQ(texts(c), (std::vector<std::string>{"only"}));

    // Removing everything keeps the block, and the string array's SetSize(0)
    // then frees nothing; other arrays free it.
    const int block = c.GetAllocatedSize();
    c.RemoveAt(0, 1);
    c.SetSize(0);
    EXPECT_EQ(c.GetAllocatedSize(), block);
    myCArray<int, int> ints;
    ints.SetSize(3);
    ints.RemoveAt(0, 3);
    ints.SetSize(0);
    EXPECT_EQ(ints.GetAllocatedSize(), 0);
}

TEST(KernelStringArray, ByteArrayLists)
{
    const QList<QByteArray> list{QByteArray("Fe"), QByteArray(), QByteArray("C\0x", 3)};
    const StringArray a(list);
    EXPECT_EQ(texts(a), (std::vector<std::string>{"Fe", "", "C"}));
    EXPECT_EQ(a.ToByteArrayList(), (QList<QByteArray>{"Fe", "", "C"}));
}

namespace {

struct Memory
{
    explicit Memory(const QByteArray& initial = {})
        : bytes(initial)
    {
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        stream.setDevice(&buffer);
        chunked.version = 6110047;
        chunked.stream = &stream;
    }
    QByteArray bytes;
    QBuffer buffer;
    QDataStream stream;
    ChunkedDataStream chunked;
};

} // namespace

TEST(KernelStringArray, BinaryForm)
{
    Memory empty;
    EXPECT_TRUE(StringArray().Write(empty.chunked));
    EXPECT_EQ(empty.bytes, QByteArray(4, '\0'));

    Memory out;
    const StringArray a = makeArray({"ab", "", std::string(300, 'x').c_str()});
    EXPECT_TRUE(a.Write(out.chunked));
    EXPECT_EQ(out.bytes.left(10), QByteArray("\x00\x00\x00\x03\x02" "ab" "\x00\xFF\x01", 10));

    Memory in(out.bytes);
    StringArray back = makeArray({"stale", "stale", "stale", "stale", "stale"});
    EXPECT_TRUE(back.Read(in.chunked));
    EXPECT_EQ(in.stream.status(), QDataStream::Ok);
    EXPECT_EQ(texts(back), texts(a));
}

TEST(KernelStringArray, CorruptCountsGiveAnEmptyArray)
{
    for (const QByteArray& bytes : {QByteArray("\xFF\xFF\xFF\xFF\x01" "a", 6), QByteArray("\x00\x00\x00\x09\x01" "a", 6)}) {
        Memory in(bytes);
        StringArray a = makeArray({"stale"});
        EXPECT_TRUE(a.Read(in.chunked));
        EXPECT_EQ(a.GetSize(), 0);
        EXPECT_EQ(in.stream.status(), QDataStream::ReadCorruptData);
        EXPECT_EQ(in.buffer.pos(), 4); // nothing read after the count
    }

    // A corrupt string inside leaves no stale text behind it.
    Memory in(QByteArray("\x00\x00\x00\x03\x01" "a" "\x09" "bc" "\x01" "d", 11));
    StringArray a = makeArray({"s1", "s2", "s3"});
    EXPECT_TRUE(a.Read(in.chunked));
    EXPECT_EQ(in.stream.status(), QDataStream::ReadCorruptData);
    EXPECT_EQ(texts(a), (std::vector<std::string>{"a", "", ""}));
}

TEST(KernelStringArray, WithoutAStreamNothingIsWrittenAndTheReadGivesAnEmptyArray)
{
    ChunkedDataStream none;
    none.stream = nullptr;
    const StringArray a = makeArray({"kept"});
    EXPECT_TRUE(a.Write(none));
    StringArray b = makeArray({"stale", "stale"});
    EXPECT_TRUE(b.Read(none));
    EXPECT_EQ(b.GetSize(), 0);
    EXPECT_EQ(texts(a), (std::vector<std::string>{"kept"}));
}

TEST(NameTable, FindsNamesIgnoringCase)
{
    CVXNameTable table;
    table.Add("IF", 1);
    table.Add("PD_SUM", 17);
    table.Add("GD_SUM", 17);
    int code = 0;
    EXPECT_TRUE(table.FindCode("pd_sum", code));
    EXPECT_EQ(code, 17);
    EXPECT_FALSE(table.FindCode("pd_su", code));
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(table.FindCode("pd_sums", code));
    EXPECT_TRUE(table.FindCode("If", code));
    EXPECT_EQ(code, 1);

    const char* text = "unset";
    EXPECT_TRUE(table.FindText(17, text));
    EXPECT_EQ(text, nullptr);
    table.SetText(17, "sum over precipitation domains");
    table.SetText(17, "sum over domains"); // replaces the first entry's text
    table.SetText(99, "nobody");
    EXPECT_TRUE(table.FindText(17, text));
    EXPECT_STREQ(text, "sum over domains");
    EXPECT_FALSE(table.FindText(99, text));
    EXPECT_EQ(text, nullptr);
}
