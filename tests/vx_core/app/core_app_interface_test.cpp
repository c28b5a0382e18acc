// The Qt face of the core application object (meta-methods, properties,
// relays), the conditional commands with their stream form, and the host
// callbacks kept by the object and the Gibbs systems.

#include "../gibbs/gibbs_fixture.h"
#include "../gibbs/user_names.h"

#include "api/vx_core.h"

#include "ChunkedDataStream.h"

#include <QBuffer>
#include <QDataStream>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QVariant>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using vx::test::GibbsTest;

class CoreAppInterface : public GibbsTest
{
};

// ---- meta-object ---------------------------------------------------------------

TEST_F(CoreAppInterface, SignalsAndSlotsHoldTheirMetaMethodIndices)
{
    const QMetaObject& meta = CVX_coreApp::staticMetaObject;
    const struct
    {
        const char* signature;
        QMetaMethod::MethodType type;
    } methods[] = {
        {"aktNodeChanged()", QMetaMethod::Signal},
        {"readingDatabase()", QMetaMethod::Signal},
        {"doneReadingDatabase()", QMetaMethod::Signal},
        {"conditionalCommandsChanged()", QMetaMethod::Signal},
        {"errorCountChanged()", QMetaMethod::Signal},
        {"warningCountChanged()", QMetaMethod::Signal},
        {"bufferDataAppended(int)", QMetaMethod::Signal},
        {"bufferDataChanged(int)", QMetaMethod::Signal},
        {"onBufferDataAppended(int)", QMetaMethod::Slot},
        {"onBufferDataChanged(int)", QMetaMethod::Slot},
    };
    ASSERT_GE(meta.methodCount() - meta.methodOffset(), 10);
    for (int i = 0; i < 10; ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        EXPECT_EQ(method.methodSignature(), methods[i].signature) << i;
        EXPECT_EQ(method.methodType(), methods[i].type) << i;
    }

    const struct
    {
        const char* name;
        const char* notify;
    } properties[] = {{"conditionalCommands", "conditionalCommandsChanged"},
                      {"errorCount", "errorCountChanged"},
                      {"warningCount", "warningCountChanged"}};
    for (const auto& p : properties) {
        const QMetaProperty property = meta.property(meta.indexOfProperty(p.name));
        ASSERT_TRUE(property.isValid()) << p.name;
        EXPECT_TRUE(property.isWritable()) << p.name;
        EXPECT_FALSE(property.isResettable()) << p.name;
        EXPECT_EQ(property.notifySignal().name(), p.notify) << p.name;
    }
    EXPECT_TRUE(QMetaType::fromName("QList<CVXConditionalCommand>").isValid());
    EXPECT_TRUE(QMetaType::fromName("CVXGibbs*").isValid());
}

TEST_F(CoreAppInterface, SelectionAnnouncesOnlyChanges)
{
    int emitted = 0;
    const auto connection = QObject::connect(&App(), &CVX_coreApp::aktNodeChanged, [&] { ++emitted; });
    CVXGibbs nodeSystem;
    auto* const node = reinterpret_cast<CVXNode*>(&nodeSystem); // only compared, never used
    App().SetActiveNode(node, &nodeSystem);
    App().SetActiveNode(node, &nodeSystem);
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(App().aktNode, node);
    EXPECT_EQ(App().currentGibbs, &nodeSystem);
    App().SetActiveNode(nullptr);
    EXPECT_EQ(emitted, 2);
    EXPECT_EQ(App().aktNode, nullptr);
    EXPECT_EQ(App().currentGibbs, &Gibbs());
    QObject::disconnect(connection);
}

// ---- conditional commands ------------------------------------------------------

CVXConditionalCommand command(bool enabled, bool once, bool verbose, const char* condition, const char* line)
{
    CVXConditionalCommand c;
    c.enabled = enabled;
    c.once = once;
    c.verbose = verbose;
    c.condition = condition;
    c.command = line;
    return c;
}

TEST_F(CoreAppInterface, RecordsOwnTheirTextsThroughCopiesAndReplaces)
{
    CVXConditionalCommand first = command(true, true, true, "t>100", "stop");
    CVXConditionalCommand copy = first;
    first.condition = "t>200";
    EXPECT_STREQ(copy.conditionText(), "t>100");
    EXPECT_NE(copy.conditionText(), first.conditionText());
    copy = copy; // NOLINT: self-assignment keeps the text
    EXPECT_STREQ(copy.conditionText(), "t>100");
    copy.condition = copy.condition.get(); // assigned from its own text
    EXPECT_STREQ(copy.conditionText(), "t>100");
    copy.command = "";
    EXPECT_EQ(copy.commandText(), nullptr);

    // A list read from the property outlives the list it came from.
    App().setProperty("conditionalCommands", QVariant::fromValue(QList<CVXConditionalCommand>{first, copy}));
    const QList<CVXConditionalCommand> read =
        App().property("conditionalCommands").value<QList<CVXConditionalCommand>>();
    App().setConditionalCommands({command(false, false, false, "x", nullptr)});
    ASSERT_EQ(read.size(), 2);
    EXPECT_STREQ(read[0].conditionText(), "t>200");
    EXPECT_STREQ(read[1].conditionText(), "t>100");
    App().setConditionalCommands(read);
    EXPECT_STREQ(App().conditionalCommands()[0].commandText(), "stop");
    EXPECT_NE(App().conditionalCommands()[0].commandText(), read[0].commandText()); // texts of its own
}

class ConditionalCommandStream : public CoreAppInterface
{
protected:
    // Writes the list and (optionally) the enabled flags as the core section
    // does, each in its chunk, then reads them back.
    QList<CVXConditionalCommand> RoundTrip(const QList<CVXConditionalCommand>& commands, bool withFlags)
    {
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QDataStream s(&buffer);
            s.setVersion(12);
            ChunkedDataStream chunked{6110047, &s};
            ChunkedDataStream::ChunkHandle list;
            ChunkedDataStream::BeginChunk(list, CVXConditionalCommand::kListChunkId, chunked);
            EXPECT_TRUE(CVXConditionalCommand::WriteList(chunked, commands));
            ChunkedDataStream::EndChunk(list);
            if (withFlags) {
                ChunkedDataStream::ChunkHandle flags;
                ChunkedDataStream::BeginChunk(flags, CVXConditionalCommand::kEnabledFlagsChunkId, chunked);
                EXPECT_TRUE(CVXConditionalCommand::WriteEnabledFlags(chunked, commands));
                ChunkedDataStream::EndChunk(flags);
            }
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream s(&buffer);
        s.setVersion(12);
        ChunkedDataStream chunked{6110047, &s};
        QList<CVXConditionalCommand> read;
        EXPECT_TRUE(ChunkedDataStream::PeekChunk(CVXConditionalCommand::kListChunkId, chunked));
        EXPECT_TRUE(CVXConditionalCommand::ReadList(chunked, read));
        if (ChunkedDataStream::PeekChunk(CVXConditionalCommand::kEnabledFlagsChunkId, chunked)) {
            ChunkedDataStream::SkipUnknownChunks(chunked.version, s);
            EXPECT_TRUE(CVXConditionalCommand::ReadEnabledFlags(chunked, read));
        }
        EXPECT_EQ(s.status(), QDataStream::Ok);
        EXPECT_TRUE(buffer.atEnd());
        return read;
    }
};

TEST_F(ConditionalCommandStream, RoundTripKeepsAllThreeFlagsAndNullTexts)
{
    const QList<CVXConditionalCommand> commands = {command(false, true, false, "T$c<500", "stop"),
                                                   command(true, false, true, "Ü>1", nullptr)};
    const QList<CVXConditionalCommand> read = RoundTrip(commands, true);
    ASSERT_EQ(read.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read[i].enabled, commands[i].enabled) << i;
        EXPECT_EQ(read[i].once, commands[i].once) << i;
        EXPECT_EQ(read[i].verbose, commands[i].verbose) << i;
        EXPECT_STREQ(read[i].conditionText(), commands[i].conditionText()) << i;
    }
    EXPECT_STREQ(read[0].commandText(), "stop");
    EXPECT_EQ(read[1].commandText(), nullptr);

    // Without the flags' chunk every command reads back enabled.
    for (const CVXConditionalCommand& c : RoundTrip(commands, false)) EXPECT_TRUE(c.enabled);
}

// Serialises with the given writer into a fresh stream and returns the bytes.
QByteArray written(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream s(&buffer);
    s.setVersion(12);
    write(s);
    return bytes;
}

bool readBack(const QByteArray& bytes, QList<CVXConditionalCommand>& list, bool flags)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream s(&buffer);
    s.setVersion(12);
    ChunkedDataStream chunked{6110047, &s};
    return flags ? CVXConditionalCommand::ReadEnabledFlags(chunked, list)
                 : CVXConditionalCommand::ReadList(chunked, list);
}

TEST_F(ConditionalCommandStream, FlagCountsOtherThanTheCommandsAndCorruptCounts)
{
    QList<CVXConditionalCommand> list = {command(true, true, true, "a", nullptr),
                                         command(true, true, true, "b", nullptr)};
    // More flags than commands: only the existing commands change.
    const QByteArray threeFlags = written([](QDataStream& s) { s << quint32(3) << qint8(0) << qint8(0) << qint8(0); });
    EXPECT_TRUE(readBack(threeFlags, list, true));
    EXPECT_FALSE(list[0].enabled);
    EXPECT_FALSE(list[1].enabled);
    // Fewer: the rest keep theirs.
    EXPECT_TRUE(readBack(written([](QDataStream& s) { s << quint32(1) << qint8(1); }), list, true));
    EXPECT_TRUE(list[0].enabled);
    EXPECT_FALSE(list[1].enabled);

    // Counts the data cannot hold, and truncated records: false, list kept.
    const QByteArray corrupt[] = {
        written([](QDataStream& s) { s << quint32(0x80000000u); }),
        written([](QDataStream& s) { s << quint32(2) << true << true << QString("a") << QString("b"); }),
        written([](QDataStream& s) { s << quint32(1) << true; }),
        QByteArray(),
    };
    for (const QByteArray& bytes : corrupt) {
        EXPECT_FALSE(readBack(bytes, list, false)) << bytes.toHex().toStdString();
        EXPECT_EQ(list.size(), 2);
    }
    EXPECT_FALSE(readBack(written([](QDataStream& s) { s << quint32(0x7fffffff) << qint8(0); }), list, true));
    EXPECT_TRUE(list[0].enabled);
}

// ---- host callbacks ---------------------------------------------------------------

std::vector<std::pair<char, int>> calls;
void appendA(int buffer) { calls.emplace_back('a', buffer); }
void appendB(int buffer) { calls.emplace_back('b', buffer); }
void changed(int buffer) { calls.emplace_back('c', buffer); }
void calcStep(void* user) { calls.emplace_back('s', *static_cast<int*>(user)); }
double halfStep(double, double chosen, double, double) { return chosen / 2; }

class Callbacks : public vx::test::UserNamesTest
{
protected:
    void SetUp() override
    {
        UserNamesTest::SetUp();
        calls.clear();
        App().ConnectBufferRelays();
    }
};

TEST_F(Callbacks, BufferCallbacksKeepTheirIndicesAndHearOnlyTheirSignal)
{
    EXPECT_EQ(VXC_RegisterBufferAppendCallback(&appendA), 0);
    EXPECT_EQ(VXC_RegisterBufferAppendCallback(&appendA), 0); // once, however often registered
    EXPECT_EQ(VXC_RegisterBufferChangedCallback(&changed), 0);
    App().ConnectBufferRelays(); // a second connect relays once all the same
    emit App().bufferDataAppended(4);
    emit App().bufferDataChanged(5);
    EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'a', 4}, {'c', 5}}));

    EXPECT_EQ(VXC_UnregisterBufferAppendCallback(0), 1);
    EXPECT_EQ(VXC_RegisterBufferAppendCallback(&appendB), 1); // the freed slot is not reused
    EXPECT_EQ(App().bufferAppendCallbacks.size(), 2);
    EXPECT_EQ(App().bufferAppendCallbacks[0], nullptr);
    calls.clear();
    emit App().bufferDataAppended(1);
    EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'b', 1}}));

    // Indices never handed out change nothing.
    for (const int index : {-1, 2, 1000}) {
        EXPECT_EQ(VXC_UnregisterBufferAppendCallback(index), 0) << index;
        EXPECT_EQ(VXC_UnregisterBufferChangedCallback(index), 0) << index;
    }
    EXPECT_EQ(VXC_RegisterBufferChangedCallback(nullptr), -1);
    EXPECT_EQ(App().bufferAppendCallbacks.size(), 2);
    EXPECT_EQ(App().bufferChangedCallbacks.size(), 1);
}

TEST_F(Callbacks, CalculationCallbacksAreRemovedWhateverTheirUserData)
{
    int one = 1;
    int two = 2;
    EXPECT_EQ(VXC_RegisterCalcCallback(&calcStep, &one), 1);
    EXPECT_EQ(VXC_RegisterCalcCallback(&calcStep, &two), 1);
    EXPECT_EQ(VXC_RegisterCalcCallback(&calcStep, &one), 1);
    ASSERT_EQ(App().calcCallbacks.size(), 3);
    for (const auto& [callback, user] : App().calcCallbacks) callback(user);
    EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'s', 1}, {'s', 2}, {'s', 1}}));
    EXPECT_EQ(VXC_UnregisterCalcCallback(&calcStep), 1);
    EXPECT_TRUE(App().calcCallbacks.isEmpty());
    EXPECT_EQ(VXC_UnregisterCalcCallback(&calcStep), 1);
}

TEST_F(Callbacks, NextTimeStepCallbackStaysWithItsSystem)
{
    CVXGibbs node;
    VXC_SetNextDeltaTimeStepCallback(&halfStep);
    EXPECT_EQ(Gibbs().nextTimeStepCallback, &halfStep);
    App().currentGibbs = &node; // as selecting a node does
    EXPECT_EQ(node.nextTimeStepCallback, nullptr);
    VXC_SetNextDeltaTimeStepCallback(nullptr);
    App().currentGibbs = &Gibbs();
    EXPECT_EQ(Gibbs().nextTimeStepCallback, &halfStep);
    VXC_SetNextDeltaTimeStepCallback(nullptr);
    EXPECT_EQ(Gibbs().nextTimeStepCallback, nullptr);
}

TEST_F(Callbacks, UserVariableRegistrations)
{
    EXPECT_EQ(VXC_UnregisterUserVariable("missing"), static_cast<int>(0xF00000C8));
    EXPECT_EQ(VXC_UnregisterUserVariable(nullptr), VXC_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(VXC_RegisterUserVariable(nullptr), VXC_ERROR_INVALID_ARGUMENT);

    int changes = 0;
    const auto connection = QObject::connect(&Gibbs(), &CVXGibbs::variablesChanged, [&] { ++changes; });
    const qsizetype before = Gibbs().Variables.size();
    EXPECT_EQ(VXC_RegisterUserVariable("hostValue"), 1);
    const int host = Gibbs().GetVariableIndex("hostvalue");
    ASSERT_GE(host, 0);
    EXPECT_TRUE(Gibbs().Variables[host].registered);
    EXPECT_EQ(Gibbs().Variables[host].values.value(0, -1.0), 0.0);
    EXPECT_EQ(changes, 1);

    // An unregistered variable with a value stays as it is.
    ASSERT_EQ(Gibbs().SetVariableValue("plain", 3.0, false), 1);
    EXPECT_EQ(VXC_RegisterUserVariable("PLAIN"), 1);
    EXPECT_FALSE(Gibbs().Variables[Gibbs().GetVariableIndex("plain")].registered);
    // A string variable's name creates nothing.
    ASSERT_EQ(Gibbs().SetVariableString("label", "text"), 1);
    EXPECT_EQ(VXC_RegisterUserVariable("label"), 1);
    EXPECT_EQ(Gibbs().Variables.size(), before + 2);

    EXPECT_EQ(VXC_UnregisterUserVariable("HOSTVALUE"), 1);
    EXPECT_EQ(VXC_UnregisterUserVariable("hostValue"), VXC_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(Gibbs().Variables.size(), before + 1);
    QObject::disconnect(connection);
}

// ---- relays filling registered variables ---------------------------------------------

constexpr const char* kOnePhase = "PHASE BCC_A2 % 1 1 !\nCONSTITUENT BCC_A2 :C,FE: !\n"
                                  "PARAMETER G(BCC_A2,FE;0) 298.15 -1000; 6000 N !\n"
                                  "PARAMETER G(BCC_A2,C;0) 298.15 -2000; 6000 N !\n";

// The host's value of every registered variable: the temperature of the
// loaded line.
double temperatureOfLine(const char*) { return CVX_coreApp::instance().currentGibbs->Temperature; }

class RegisteredVariables : public Callbacks
{
protected:
    void SetUp() override
    {
        Callbacks::SetUp();
        ASSERT_TRUE(ReadText(QByteArray(vx::test::kGibbsTestElements) + kOnePhase, {"FE", "C"}, "FE"));
        buffer_ = Gibbs().CreateNewBuffer("lines");
        ASSERT_GE(buffer_, 0);
        for (int line = 0; line < 5; ++line) {
            Gibbs().Temperature = 500.0 + 100.0 * line;
            Gibbs().stepValue = line;
            ASSERT_EQ(Gibbs().StoreStateInBufferLine(buffer_, nullptr, false, true), 1);
        }
        ASSERT_EQ(Gibbs().Buffers[buffer_].GetNumLines(), 5);
    }
    void TearDown() override
    {
        App().userVariableCallback = nullptr;
        Callbacks::TearDown();
    }

    // The index of a new registered variable with values for the first lines.
    static qsizetype AddRegistered(const char* name, int lines)
    {
        CVXGibbsVariable variable;
        variable.name = name;
        variable.registered = true;
        for (int line = 0; line < lines; ++line) variable.values.insert(line, -1.0);
        Gibbs().Variables.append(variable);
        return Gibbs().Variables.size() - 1;
    }

    int buffer_ = -1;
};

TEST_F(RegisteredVariables, ChangedBufferFillsTheMissingLinesAndReloadsTheActiveOne)
{
    AddRegistered("full", 5);
    const qsizetype shortIndex = AddRegistered("short", 3);
    App().userVariableCallback = &temperatureOfLine;
    ASSERT_EQ(Gibbs().LoadStateFromBufferLine(buffer_, 1), 1);
    EXPECT_EQ(Gibbs().LinesMissingVariableValues(), (QList<int>{3, 4}));

    emit App().bufferDataChanged(buffer_);
    EXPECT_EQ(Gibbs().ActiveState, 1);
    EXPECT_DOUBLE_EQ(Gibbs().Temperature, 600.0);
    const CVXGibbsVariable& shortOne = Gibbs().Variables[shortIndex];
    ASSERT_EQ(shortOne.values.size(), 5);
    EXPECT_EQ(shortOne.values.value(2), -1.0); // lines that had values keep them
    EXPECT_EQ(shortOne.values.value(3), 800.0);
    EXPECT_EQ(shortOne.values.value(4), 900.0);
    EXPECT_TRUE(Gibbs().LinesMissingVariableValues().isEmpty());
}

TEST_F(RegisteredVariables, NothingIsFilledWithoutAnActiveState)
{
    const qsizetype empty = AddRegistered("empty", 0);
    App().userVariableCallback = &temperatureOfLine;
    VXC_RegisterBufferChangedCallback(&changed);
    Gibbs().ActiveState = -1;
    emit App().bufferDataChanged(buffer_);
    EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'c', buffer_}}));
    EXPECT_TRUE(Gibbs().Variables[empty].values.isEmpty());
    EXPECT_EQ(Gibbs().LinesMissingVariableValues(), (QList<int>{0, 1, 2, 3, 4}));
}

TEST_F(RegisteredVariables, AppendedBufferStoresTheActiveStatesValue)
{
    const qsizetype current = AddRegistered("current", 1);
    App().userVariableCallback = &temperatureOfLine;
    ASSERT_EQ(Gibbs().LoadStateFromBufferLine(buffer_, 2), 1);
    emit App().bufferDataAppended(buffer_);
    EXPECT_EQ(Gibbs().Variables[current].values.value(2), 700.0);
}

} // namespace
