#include "app/CVX_coreApp.h"
#include "io/buffer_sink.h"
#include "io/category.h"
#include "io/print.h"
#include "io/sink.h"
#include "io/sink_manager.h"
#include "legacy/script_nesting_level.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vx::io {
namespace {

// Logs every call it receives, with the sink's tag, into a shared journal, so
// the order across sinks can be checked too.
class RecordingSink : public Sink
{
public:
    RecordingSink(std::string name, std::vector<std::string>& journal)
        : Sink(std::move(name))
        , journal_(journal)
    {
    }

    bool isValid() const override { return true; }
    void flush(std::uint64_t c) override { record("flush", c, {}); }
    void newLine(std::uint64_t c) override { record("newLine", c, {}); }
    void write(std::uint64_t c, QString text) override
    {
        if (throwOnWrite) throw std::runtime_error("sink failed");
        record("write", c, text);
    }

    bool throwOnWrite = false;

private:
    void record(const char* op, std::uint64_t c, const QString& text)
    {
        journal_.push_back(name() + " " + op + " " + std::to_string(c) +
                           (text.isNull() ? "" : " " + text.toStdString()));
    }

    std::vector<std::string>& journal_;
};

// Replaces a standard stream's buffer for the life of the object.
class CapturedStream
{
public:
    explicit CapturedStream(std::ostream& stream)
        : stream_(stream)
        , old_(stream.rdbuf(captured_.rdbuf()))
    {
    }
    ~CapturedStream() { stream_.rdbuf(old_); }
    std::string text() const { return captured_.str(); }

private:
    std::ostream& stream_;
    std::ostringstream captured_;
    std::streambuf* old_;
};

QString report(int count)
{
    return QStringLiteral("### last message was repeated %1 times ###\n").arg(count);
}

// A script is running (nesting level 1) and one buffer sink receives Message,
// Warning, Error and CalcError. The repeat state starts clean.
class PrintFolding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scriptNestingLevel = 1;
        // Any category besides Message, Warning and Error forgets the last
        // message; no sink routes Debug, so nothing is delivered.
        print(Debug, flush);
        buffer_ = add(new BufferSink("print-test-buffer"), Message | Warning | Error | CalcError);
    }

    void TearDown() override
    {
        scriptNestingLevel = 0;
        echoEnabled = false;
        auto registry = SinkManager::instance();
        for (Sink* sink : added_) registry->removeSink(sink);
    }

    template <class S>
    S* add(S* sink, std::uint64_t categories)
    {
        auto registry = SinkManager::instance();
        registry->addSink(sink);
        registry->addCategory(sink, categories);
        added_.push_back(sink);
        return sink;
    }

    std::vector<QString> texts() const { return buffer_->texts(); }

    BufferSink* buffer_ = nullptr;
    std::vector<Sink*> added_;
};

TEST_F(PrintFolding, RepeatsAreFoldedAndReportedBeforeTheNextMessage)
{
    for (const char* text : {"A", "A", "A", "B", "B", "B"}) print(Message, text);
    // The report became the remembered message, so the second B is delivered;
    // the third one is folded and its count stays pending.
    EXPECT_EQ(texts(), (std::vector<QString>{"A", report(2), "B", "B"}));

    print(Message, "C");
    EXPECT_EQ(texts(), (std::vector<QString>{"A", report(2), "B", "B", report(1), "C"}));
}

TEST_F(PrintFolding, NothingIsFoldedOutsideScripts)
{
    scriptNestingLevel = 0;
    for (const char* text : {"A", "A", "A", "B", "B", "B"}) EXPECT_TRUE(print(Message, text));
    EXPECT_EQ(texts(), (std::vector<QString>{"A", "A", "A", "B", "B", "B"}));
}

TEST_F(PrintFolding, ALoneFullStopIsNeverFoldedNorReleasesACount)
{
    print(Message, "A");
    EXPECT_FALSE(print(Message, "A"));
    EXPECT_TRUE(print(Message, "."));
    EXPECT_TRUE(print(Message, "."));
    print(Message, "B");
    EXPECT_EQ(texts(), (std::vector<QString>{"A", ".", ".", report(1), "B"}));

    // Anything longer is an ordinary text. After a report only the second
    // repeat folds, because the report became the remembered message.
    buffer_->clear();
    for (const char* text : {". ", ". ", ".\n", ".\n", ".\n"}) print(Message, text);
    EXPECT_EQ(texts(), (std::vector<QString>{". ", report(1), ".\n", ".\n"}));
}

TEST_F(PrintFolding, TheCategoryIsPartOfTheRepeat)
{
    print(Message, "same");
    print(Warning, "same");
    print(Error, "same");
    EXPECT_EQ(texts(), (std::vector<QString>{"same", "same", "same"}));
}

TEST_F(PrintFolding, FlushOnlyMessagesFoldLikeEmptyTexts)
{
    EXPECT_TRUE(print(Message, flush));
    EXPECT_FALSE(print(Message, flush)); // repeats the empty text: no sink is flushed

    EXPECT_TRUE(print(Message, "A"));
    EXPECT_TRUE(print(Message, "A")); // the report before the first "A" was remembered
    EXPECT_FALSE(print(Message, "A"));
    // A flush releases the pending count, and again the report is remembered.
    EXPECT_TRUE(print(Message, flush));
    EXPECT_TRUE(print(Message, flush));
    EXPECT_FALSE(print(Message, flush));
    EXPECT_EQ(texts(), (std::vector<QString>{report(1), "A", "A", report(1)}));
}

TEST_F(PrintFolding, OtherCategoriesAreDeliveredAndReleaseTheCount)
{
    print(Message, "A");
    print(Message, "A");
    print(CalcError, "E");
    print(CalcError, "E");
    // The remembered message was forgotten, so "A" is new again.
    print(Message, "A");
    EXPECT_EQ(texts(), (std::vector<QString>{"A", report(1), "E", "E", "A"}));
}

TEST_F(PrintFolding, CombinedCategoryReachesSinksSharingAnyBitAndResetsTheRepeat)
{
    std::vector<std::string> journal;
    add(new RecordingSink("print-test-log", journal), LogMessage);
    add(new RecordingSink("print-test-debug", journal), Debug);

    print(Message, "A");
    print(Message, "A");
    CapturedStream out(std::cout), err(std::cerr);
    echoEnabled = true;
    EXPECT_TRUE(print(Message | LogMessage, "both"));
    echoEnabled = false;
    print(Message, "A");

    // Routed through Message to the buffer and through LogMessage to the log.
    EXPECT_EQ(texts(), (std::vector<QString>{"A", report(1), "both", "A"}));
    EXPECT_EQ(journal, std::vector<std::string>{"print-test-log write 129 both"});
    // The report is a Message and is echoed; the combined message is not.
    EXPECT_EQ(out.text(), report(1).toStdString());
    EXPECT_EQ(err.text(), "");
}

TEST_F(PrintFolding, EchoShowsFoldedRepeatsOnTheirStreams)
{
    CapturedStream out(std::cout), err(std::cerr);
    echoEnabled = true;
    for (const auto& [category, text] : std::vector<std::pair<Category, const char*>>{
             {Message, "m"}, {Message, "m"}, {Warning, "w"}, {Warning, "w"}, {Warning, "w"}, {Error, "e"}})
        print(category, text, endl);
    // The second "m" and the third "w" were folded, yet echoed; the reports
    // are Messages, so they go to std::cout.
    EXPECT_EQ(texts(), (std::vector<QString>{"m\n", report(1), "w\n", "w\n", report(1), "e\n"}));
    EXPECT_EQ(out.text(), "m\nm\n" + report(1).toStdString() + report(1).toStdString());
    EXPECT_EQ(err.text(), "w\nw\nw\ne\n");
}

// Which standard stream echoes each category: 1 std::cout, 2 std::cerr, 0 none.
class PrintEcho : public ::testing::TestWithParam<std::pair<std::uint64_t, int>>
{
};

TEST_P(PrintEcho, ChoosesTheStreamByCategory)
{
    const auto [category, stream] = GetParam();
    CapturedStream out(std::cout), err(std::cerr);
    echoEnabled = true;
    print(category, "x", 7, endl);
    echoEnabled = false;
    print(category, "hidden", endl);
    EXPECT_EQ(out.text(), stream == 1 ? "x7\n" : "");
    EXPECT_EQ(err.text(), stream == 2 ? "x7\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Categories, PrintEcho,
                         ::testing::Values(std::pair{std::uint64_t{Message}, 1}, std::pair{std::uint64_t{Status}, 1},
                                           std::pair{std::uint64_t{LogMessage}, 1}, std::pair{std::uint64_t{Warning}, 2},
                                           std::pair{std::uint64_t{Error}, 2}, std::pair{std::uint64_t{LogWarning}, 2},
                                           std::pair{std::uint64_t{LogError}, 2}, std::pair{std::uint64_t{CalcWarning}, 0},
                                           std::pair{std::uint64_t{CalcError}, 0}, std::pair{std::uint64_t{Debug}, 0},
                                           std::pair{std::uint64_t{LogCalcWarning}, 0},
                                           std::pair{std::uint64_t{LogCalcError}, 0}, std::pair{std::uint64_t{130}, 0}));

// Counting on the core application object: (category, warnings added, errors added).
class PrintCounting : public ::testing::TestWithParam<std::tuple<std::uint64_t, int, int>>
{
};

TEST_P(PrintCounting, CountsCalculationWarningsAndErrorsEvenWithoutSinks)
{
    const auto [category, warnings, errors] = GetParam();
    CVX_coreApp& app = CVX_coreApp::instance();
    int warningSignals = 0, errorSignals = 0;
    const auto w = QObject::connect(&app, &CVX_coreApp::warningCountChanged, [&] { ++warningSignals; });
    const auto e = QObject::connect(&app, &CVX_coreApp::errorCountChanged, [&] { ++errorSignals; });
    const int warningsBefore = app.warningCount(), errorsBefore = app.errorCount();

    print(category, "counted?", endl);

    QObject::disconnect(w);
    QObject::disconnect(e);
    EXPECT_EQ(app.warningCount() - warningsBefore, warnings);
    EXPECT_EQ(app.errorCount() - errorsBefore, errors);
    EXPECT_EQ(warningSignals, warnings);
    EXPECT_EQ(errorSignals, errors);
}

INSTANTIATE_TEST_SUITE_P(Categories, PrintCounting,
                         ::testing::Values(std::tuple{std::uint64_t{CalcWarning}, 1, 0},
                                           std::tuple{std::uint64_t{LogCalcWarning}, 1, 0},
                                           std::tuple{std::uint64_t{CalcError}, 0, 1},
                                           std::tuple{std::uint64_t{LogCalcError}, 0, 1},
                                           std::tuple{std::uint64_t{Warning}, 0, 0},
                                           std::tuple{std::uint64_t{Error}, 0, 0},
                                           std::tuple{std::uint64_t{CalcWarning | CalcError}, 0, 0},
                                           std::tuple{std::uint64_t{130}, 0, 0}));

TEST(PrintCountingThreads, ConcurrentIncrementsAreNotLost)
{
    CVX_coreApp& app = CVX_coreApp::instance();
    const int before = app.warningCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 10000; ++i) print(CalcWarning, "w");
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(app.warningCount() - before, 80000);
}

TEST(CoreApp, SettersStoreAndSignal)
{
    CVX_coreApp& app = CVX_coreApp::instance();
    int emitted = 0;
    const auto c = QObject::connect(&app, &CVX_coreApp::errorCountChanged, [&] { ++emitted; });
    app.setErrorCount(0);
    EXPECT_EQ(app.errorCount(), 0);
    app.setErrorCount(5);
    EXPECT_EQ(app.errorCount(), 5);
    QObject::disconnect(c);
    EXPECT_EQ(emitted, 2);
    EXPECT_EQ(app.property("errorCount").toInt(), 5);
}

// Delivery outside scripts, to recording sinks.
class PrintDelivery : public PrintFolding
{
protected:
    void SetUp() override
    {
        PrintFolding::SetUp();
        scriptNestingLevel = 0;
    }

    std::vector<std::string> journal_;
};

TEST_F(PrintDelivery, EveryTextPartIsOneWriteAndEndlANewLine)
{
    add(new RecordingSink("rec", journal_), Message);
    scriptNestingLevel = 1;
    EXPECT_TRUE(print(Message, "Value ", 42, endl));
    EXPECT_EQ(journal_, (std::vector<std::string>{"rec write 1 Value ", "rec write 1 42", "rec newLine 1"}));

    // Its repeat text is the joined parts, so one text of the same bytes repeats it.
    EXPECT_FALSE(print(Message, "Value 42\n"));
}

TEST_F(PrintDelivery, PartKindsRenderTheirText)
{
    add(new RecordingSink("rec", journal_), Message);
    CapturedStream out(std::cout);
    echoEnabled = true;
    print(Message, true, false, std::int32_t{-5}, std::int64_t{-9000000000}, std::numeric_limits<std::uint64_t>::max(),
          std::string("Gr\xc3\xbc\xc3\x9f"), QStringLiteral("\u20ac"), "\xc2\xb5", flush);
    EXPECT_EQ(out.text(), "10-5-900000000018446744073709551615Gr\xc3\xbc\xc3\x9f\xe2\x82\xac\xc2\xb5");
    EXPECT_EQ(journal_, (std::vector<std::string>{
                            "rec write 1 1", "rec write 1 0", "rec write 1 -5", "rec write 1 -9000000000",
                            "rec write 1 18446744073709551615", "rec write 1 Gr\xc3\xbc\xc3\x9f",
                            "rec write 1 \xe2\x82\xac", "rec write 1 \xc2\xb5", "rec flush 1"}));
}

TEST_F(PrintDelivery, OneSinkGetsAllPartsBeforeTheNext)
{
    add(new RecordingSink("one", journal_), Warning);
    add(new RecordingSink("two", journal_), Warning);
    EXPECT_TRUE(print(Warning, "a", "b", endl));
    ASSERT_EQ(journal_.size(), 6u);
    const std::string first = journal_[0].substr(0, 3), second = journal_[3].substr(0, 3);
    EXPECT_NE(first, second);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(journal_[i].substr(0, 3), first);
        EXPECT_EQ(journal_[i + 3].substr(0, 3), second);
    }
}

TEST_F(PrintDelivery, DisabledSinksAreSkipped)
{
    auto* only = add(new RecordingSink("rec", journal_), Status);
    only->setEnabled(false);
    EXPECT_FALSE(print(Status, "x", endl));
    EXPECT_TRUE(journal_.empty());
    EXPECT_FALSE(print(Debug, "nobody routes this"));
}

TEST_F(PrintDelivery, ASinkErrorLeavesTheRegistryUnlocked)
{
    auto* failing = add(new RecordingSink("rec", journal_), Status);
    failing->throwOnWrite = true;
    EXPECT_THROW(print(Status, "x"), std::runtime_error);
    std::size_t seen = 0;
    std::thread other([&] { seen = SinkManager::instance()->allSinks().size(); });
    other.join();
    EXPECT_GE(seen, 2u);
}

TEST_F(PrintDelivery, ConcurrentMessagesAllArrive)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 1000; ++i) print(Message, "line", endl);
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(texts().size(), 8000u);
}

} // namespace
} // namespace vx::io
