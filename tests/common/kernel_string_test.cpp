#include "CVXString.h"

#include "ChunkedDataStream.h"
#include "io/print_part.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <locale.h>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>

namespace {

// A ChunkedDataStream over an in-memory device, as the state-file readers use.
class MemoryStream
{
public:
    explicit MemoryStream(const QByteArray& initial = {}, qint64 version = 6110047)
        : bytes_(initial)
    {
        buffer_.setBuffer(&bytes_);
        buffer_.open(QIODevice::ReadWrite);
        stream_.setDevice(&buffer_);
        chunked_.version = version;
        chunked_.stream = &stream_;
    }
    ChunkedDataStream& chunked() { return chunked_; }
    QDataStream& data() { return stream_; }
    const QByteArray& bytes() const { return bytes_; }
    void rewind() { buffer_.seek(0); }

private:
    QByteArray bytes_;
    QBuffer buffer_;
    QDataStream stream_;
    ChunkedDataStream chunked_;
};

std::string text(const CVXString& s)
{
    return s.GetString();
}

} // namespace

TEST(KernelString, EmptyStringsShareOneBufferAndAllocateNothing)
{
    const CVXString a, b(""), c(nullptr);
    EXPECT_EQ(a.GetString(), b.GetString());
    EXPECT_EQ(a.GetString(), c.GetString());
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(text(a + b), "");
    EXPECT_EQ((a + b).GetString(), a.GetString());

    CVXString s("abc");
    s.Empty();
    EXPECT_EQ(s.GetString(), a.GetString());
    EXPECT_EQ(s.GetLength(), 0);
}

TEST(KernelString, GrowingReallocatesToAnExactFit)
{
    CVXString s("ab");
    EXPECT_EQ(s.GetCapacity(), 3);
    s += "cde";
    EXPECT_EQ(s.GetCapacity(), 6);
    s += 'f';
    EXPECT_EQ(text(s), "abcdef");
    EXPECT_EQ(s.GetCapacity(), 7);
    s += CVXString();
    s += "";
    EXPECT_EQ(s.GetCapacity(), 7);
    // Self-append and assignment from inside the own buffer read before freeing.
    s += s;
    EXPECT_EQ(text(s), "abcdefabcdef");
    s = s.GetString() + 9;
    EXPECT_EQ(text(s), "def");
    EXPECT_EQ(text("x" + s + CVXString("y") + "z"), "xdefyz");
}

TEST(KernelString, Search)
{
    const CVXString s("abcabc");
    EXPECT_EQ(s.Find('a'), 0);
    EXPECT_EQ(s.Find('c'), 2);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(s.Find('\0'), -1);
    EXPECT_EQ(s.Find("abc"), 0);
    EXPECT_EQ(s.Find("bc", 2), 4);
    EXPECT_EQ(s.Find("c", 6), -1); // start at the length
    EXPECT_EQ(s.Find("", 7), -1);  // start past the length
    EXPECT_EQ(s.Find("ab", -3), 0);
    EXPECT_EQ(s.ReverseFind('a'), 3);
    EXPECT_EQ(s.ReverseFind('z'), -1);
    EXPECT_EQ(s.FindOneOf("xyc"), 2);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);
}

struct EditCase
{
    const char* name;
    const char* before;
    std::function<void(CVXString&)> edit;
    const char* after;
    bool keepsBuffer = true; // shortening in place keeps the buffer; Replace reallocates
};

class KernelStringEdit : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(KernelStringEdit, Result)
{
    const EditCase& c = GetParam();
    CVXString s(c.before);
    const int capacity = s.GetCapacity();
    c.edit(s);
    EXPECT_EQ(text(s), c.after);
    EXPECT_EQ(s.GetLength(), static_cast<int>(std::string(c.after).size()));
    if (c.keepsBuffer) {
        EXPECT_EQ(s.GetCapacity(), capacity);
    } else {
        EXPECT_EQ(s.GetCapacity(), s.GetLength() + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KernelStringEdit,
    ::testing::Values(
        EditCase{"delete_negative_position", "abcdef", [](CVXString& s) { s.Delete(-3, 2); }, "cdef"},
        EditCase{"delete_zero_count", "abcdef", [](CVXString& s) { s.Delete(2, 0); }, "abcdef"},
        EditCase{"delete_at_end", "abcdef", [](CVXString& s) { s.Delete(6, 1); }, "abcdef"},
        EditCase{"delete_middle", "abcdef", [](CVXString& s) { s.Delete(1, 3); }, "aef"},
        EditCase{"delete_past_end", "abcdef", [](CVXString& s) { s.Delete(4, 10); }, "abcd"},
        EditCase{"right", "abcdef", [](CVXString& s) { s.Right(2); }, "ef"},
        EditCase{"right_zero", "abcdef", [](CVXString& s) { s.Right(0); }, ""},
        EditCase{"right_all", "abcdef", [](CVXString& s) { s.Right(9); }, "abcdef"},
        EditCase{"truncate", "abcdef", [](CVXString& s) { s.Truncate(4); }, "abcd"},
        EditCase{"truncate_negative", "abcdef", [](CVXString& s) { s.Truncate(-1); }, ""},
        EditCase{"trim_left", " \t\nab c ", [](CVXString& s) { s.TrimLeft(); }, "ab c "},
        EditCase{"trim_right", " ab c \r\n\v\f", [](CVXString& s) { s.TrimRight(); }, " ab c"},
        EditCase{"trim_blanks", "    ", [](CVXString& s) { s.TrimLeft(); }, ""},
        EditCase{"trim_right_blanks", "    ", [](CVXString& s) { s.TrimRight(); }, ""},
        EditCase{"trim_empty", "", [](CVXString& s) { s.TrimLeft(); s.TrimRight(); }, ""},
        EditCase{"upper", "Fcc_a1", [](CVXString& s) { s.MakeUpper(); }, "FCC_A1"},
        EditCase{"lower", "Fcc_A1", [](CVXString& s) { s.MakeLower(); }, "fcc_a1"},
        EditCase{"set_at", "abc", [](CVXString& s) { EXPECT_STREQ(s.SetAt(1, 'X'), "aXc"); }, "aXc"},
        EditCase{"set_at_outside", "abc", [](CVXString& s) { s.SetAt(3, 'X'); s.SetAt(-1, 'X'); s.SetAt(0, '\0'); }, "abc"},
        EditCase{"replace", "a-b-c", [](CVXString& s) { EXPECT_EQ(s.Replace("-", "+="), 1); }, "a+=b-c", false},
        EditCase{"replace_shorter", "abcdef", [](CVXString& s) { EXPECT_EQ(s.Replace("bcd", "X"), 1); }, "aXef", false},
        EditCase{"replace_missing", "abc", [](CVXString& s) { EXPECT_EQ(s.Replace("x", "y"), -1); }, "abc"},
        EditCase{"replace_after_truncate", "abcdef",
                 [](CVXString& s) {
                     s.Truncate(3);
                     EXPECT_EQ(s.Replace("b", "XYZ"), 1);
                 },
                 "aXYZc", false}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(KernelString, RightAndTruncateKeepTheBufferWhenEmptied)
{
    CVXString s("abcdef");
    s.Truncate(0);
    EXPECT_EQ(s.GetCapacity(), 7);
    EXPECT_EQ(text(s), "");
    s += "xy";
    EXPECT_EQ(text(s), "xy");
}

TEST(KernelStringFormat, ScratchLimitAndLongResults)
{
    for (const int n : {0, 19999, 20000, 20001, 50000}) {
        CVXString s;
        s.Format("%s%d", std::string(static_cast<size_t>(n), 'a').c_str(), 7);
        ASSERT_EQ(s.GetLength(), n + 1) << n;
        EXPECT_EQ(s.GetCapacity(), n + 2);
        EXPECT_EQ(s[n], '7');
        if (n > 0) {
            EXPECT_EQ(s[n - 1], 'a');
        }
    }
}

TEST(KernelStringFormat, ThreadsGetTheirOwnResults)
{
    const auto work = [](int id, bool* ok) {
        for (int i = 0; i < 2000; ++i) {
            CVXString s;
            s.Format("%d:%d:%s", id, i, std::string(static_cast<size_t>(i % 50), 'x').c_str());
            const std::string expected =
                std::to_string(id) + ":" + std::to_string(i) + ":" + std::string(static_cast<size_t>(i % 50), 'x');
            if (expected != s.GetString()) *ok = false;
        }
    };
    bool ok1 = true, ok2 = true;
    std::thread t1(work, 1, &ok1), t2(work, 2, &ok2);
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}

TEST(KernelStringFormat, PrinterFailureGivesEmpty)
{
    CVXString s("old");
    const wchar_t unpaired[] = {static_cast<wchar_t>(0xD800), 0};
    s.Format("x%lsy", unpaired);
    EXPECT_EQ(text(s), "");
    EXPECT_EQ(s.GetCapacity(), 0);
}

TEST(KernelStringFormat, FormatsInTheCLocaleWhateverTheProcessLocale)
{
    locale_t german = nullptr;
    const char* name = nullptr;
    for (const char* candidate : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        german = newlocale(LC_ALL_MASK, candidate, static_cast<locale_t>(nullptr));
        if (german) {
            name = candidate;
            break;
        }
    }
    if (!german) GTEST_SKIP() << "locale de_DE is not installed";
    freelocale(german);

    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, name);
    char plain[32];
    std::snprintf(plain, sizeof plain, "%.2f", 250.0);
    CVXString s;
    s.Format("%.2f", 250.0);
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_STREQ(plain, "250,00"); // the locale really uses a comma
    EXPECT_EQ(text(s), "250.00");
}

TEST(KernelString, PrintPartRendersTheBytes)
{
    using Part = vx::io::PrintPart<CVXString>;
    const CVXString s("Gr\xc3\xb6\xc3\x9f" "e");
    std::ostringstream os;
    Part::echo(os, s);
    EXPECT_EQ(os.str(), "Gr\xc3\xb6\xc3\x9f" "e");
    std::string repeat = "x";
    Part::repeatText(repeat, s);
    EXPECT_EQ(repeat, "xGr\xc3\xb6\xc3\x9f" "e");
    EXPECT_EQ(Part::sinkText(s), QString::fromUtf8("Gr\xc3\xb6\xc3\x9f" "e"));
    static_assert(std::is_same_v<vx::io::PartKind<const CVXString&>, CVXString>);
}

struct PrefixCase
{
    int length;
    QByteArray bigEndianPrefix;
    std::string littleEndianPrefix;
};

class KernelStringBinary : public ::testing::TestWithParam<PrefixCase>
{
};

TEST_P(KernelStringBinary, PrefixAndRoundTripInBothStreamKinds)
{
    const PrefixCase& c = GetParam();
    CVXString s;
    s = std::string(static_cast<size_t>(c.length), 'q').c_str();
    if (c.length > 0) s.SetAt(c.length - 1, 'z');

    MemoryStream out;
    EXPECT_TRUE(s.Write(out.chunked()));
    ASSERT_EQ(out.bytes().size(), c.bigEndianPrefix.size() + c.length);
    EXPECT_EQ(out.bytes().left(c.bigEndianPrefix.size()).toHex(), c.bigEndianPrefix.toHex());
    MemoryStream in(out.bytes());
    CVXString back("stale");
    EXPECT_TRUE(back.Read(in.chunked()));
    EXPECT_EQ(in.data().status(), QDataStream::Ok);
    EXPECT_EQ(text(back), text(s));
    EXPECT_EQ(back.GetCapacity(), c.length ? c.length + 1 : 0);
    EXPECT_TRUE(in.data().atEnd());

    std::ostringstream raw(std::ios::binary);
    EXPECT_TRUE(s.Write(raw));
    ASSERT_EQ(raw.str().size(), c.littleEndianPrefix.size() + c.length);
    EXPECT_EQ(raw.str().substr(0, c.littleEndianPrefix.size()), c.littleEndianPrefix);
    std::istringstream rawIn(raw.str(), std::ios::binary);
    CVXString rawBack("stale");
    EXPECT_TRUE(rawBack.Read(rawIn));
    EXPECT_TRUE(rawIn.good());
    EXPECT_EQ(text(rawBack), text(s));
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, KernelStringBinary,
    ::testing::Values(PrefixCase{0, QByteArray("\x00", 1), std::string("\x00", 1)},
                      PrefixCase{254, QByteArray("\xFE"), "\xFE"},
                      PrefixCase{255, QByteArray("\xFF\x00\xFF", 3), std::string("\xFF\xFF\x00", 3)},
                      PrefixCase{65533, QByteArray("\xFF\xFF\xFD"), "\xFF\xFD\xFF"},
                      PrefixCase{65534, QByteArray("\xFF\xFF\xFF\x00\x00\xFF\xFE", 7),
                                 std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
                      PrefixCase{70000, QByteArray("\xFF\xFF\xFF\x00\x01\x11\x70", 7),
                                 std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)}));

TEST(KernelStringBinary, ReadSkipsNewerChunksBeforeThePrefixAndTheBytes)
{
    MemoryStream out;
    {
        ChunkedDataStream::ChunkHandle newer;
        ChunkedDataStream::BeginChunk(newer, 6200000, out.chunked());
        out.data() << qint32(99);
    }
    out.data() << qint8(3);
    {
        ChunkedDataStream::ChunkHandle newer;
        ChunkedDataStream::BeginChunk(newer, 6200000, out.chunked());
        out.data() << qint32(98);
    }
    out.data().writeRawData("abc", 3);
    out.data() << qint8(1);

    MemoryStream in(out.bytes());
    CVXString s;
    s.Read(in.chunked());
    EXPECT_EQ(text(s), "abc");
    qint8 next = 0;
    in.data() >> next;
    EXPECT_EQ(next, 1);
    EXPECT_EQ(in.data().status(), QDataStream::Ok);
}

TEST(KernelStringBinary, CorruptLengthsGiveEmptyAndCorruptStatus)
{
    const QByteArray cases[] = {
        QByteArray("\xFF\xFF\xFE" "abc", 6),                // the 16-bit value no writer makes
        QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFE" "x", 8),  // negative 32-bit length
        QByteArray("\xFF\xFF\xFF\x7F\xFF\xFF\xFF" "x", 8),  // far more than the data holds
        QByteArray("\x05" "abc", 4),                        // 5 bytes announced, 3 left
    };
    for (const QByteArray& bytes : cases) {
        MemoryStream in(bytes);
        CVXString s("stale");
        EXPECT_TRUE(s.Read(in.chunked()));
        EXPECT_EQ(text(s), "") << bytes.toHex().constData();
        EXPECT_EQ(in.data().status(), QDataStream::ReadCorruptData) << bytes.toHex().constData();
        // Nothing after the prefix was consumed.
        EXPECT_LE(in.data().device()->pos(), 7);
    }

    const std::string rawCases[] = {
        std::string("\xFF\xFE\xFF" "abc", 6),
        std::string("\xFF\xFF\xFF\xFE\xFF\xFF\xFF" "x", 8),
        std::string("\x05" "abc", 4),
    };
    for (const std::string& bytes : rawCases) {
        std::istringstream is(bytes, std::ios::binary);
        CVXString s("stale");
        EXPECT_TRUE(s.Read(is));
        EXPECT_EQ(text(s), "");
        EXPECT_TRUE(is.fail());
    }
}

TEST(KernelStringBinary, ReadsNothingAfterAnEarlierError)
{
    MemoryStream in(QByteArray("\x03" "abc", 4));
    in.data().setStatus(QDataStream::ReadPastEnd);
    CVXString s("stale");
    EXPECT_TRUE(s.Read(in.chunked()));
    EXPECT_EQ(text(s), "");
    EXPECT_EQ(in.data().device()->pos(), 0);
}
