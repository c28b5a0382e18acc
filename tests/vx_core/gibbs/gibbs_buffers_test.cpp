// Result buffers and calculation states of a linked Gibbs system: look-up,
// sorted storing, thinning, clearing, removal, bad indices, and states that
// bring a calculated system back.
#include "gibbs_fixture.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

using vx::test::GibbsTest;

class Buffers : public GibbsTest
{
protected:
    void SetUp() override
    {
        GibbsTest::SetUp();
        ASSERT_TRUE(ReadText(QByteArray(vx::test::kGibbsTestElements) + vx::test::kFeCTwoPhases, {"FE", "C"}, "FE"))
            << printed_.All();
        ASSERT_EQ(Phases().size(), 2u);
        // Linking leaves one buffer; the tests use their own.
        buffer_ = Gibbs().CreateNewBuffer("test");
        ASSERT_GE(buffer_, 0);
    }

    // Stores a line with that step value (sorted, as the exported call does).
    void Store(double step, const char* comment = nullptr)
    {
        Gibbs().stepValue = step;
        ASSERT_EQ(Gibbs().StoreStateInBufferLine(buffer_, comment, true, false), 1);
    }

    std::vector<double> Steps() const
    {
        const auto& values = Gibbs().Buffers[buffer_].StepValues;
        return {values.begin(), values.end()};
    }

    // Every phase keeps one line per buffer line.
    void ExpectPhasesParallel() const
    {
        const int lines = Gibbs().Buffers[buffer_].GetNumLines();
        for (CVXPhase* p : Phases()) {
            ASSERT_GT(static_cast<int>(p->BufferLineSets.size()), buffer_) << p->GetName(0).toStdString();
            EXPECT_EQ(p->BufferLineSets[static_cast<size_t>(buffer_)].GetNumLines(), lines);
        }
    }

    int buffer_ = -1;
};

TEST(BufferLookUp, PrefixesAndExactNamesOfBuffersAndStates)
{
    struct Case
    {
        std::vector<const char*> names;
        const char* text;
        bool exact;
        int expected;
    };
    const Case cases[] = {
        {{"Default", "Def2"}, "def", false, -1}, // ambiguous, no exact match
        {{"Default", "Def2"}, "def2", false, 1},
        {{"Default", "Def2"}, "default", false, 0},
        {{"Default", "Def2"}, "default", true, 0},
        {{"Tstep", "T"}, "t", false, 1}, // two candidates, one exact
        {{"Tstep", "T"}, "ts", false, 0},
        {{"Tstep", "T"}, "ts", true, -1},
        {{"Tstep", "T"}, "x", false, -1},
        {{}, "t", false, -1},
    };
    for (const Case& c : cases) {
        CVXGibbs gibbs;
        for (const char* name : c.names) {
            gibbs.BufferNames.SetAtGrow(gibbs.BufferNames.GetSize(), CVXString(name));
            gibbs.StateNames.SetAtGrow(gibbs.StateNames.GetSize(), CVXString(name));
        }
        EXPECT_EQ(gibbs.GetBufferHandle(c.text, c.exact), c.expected) << c.text;
        EXPECT_EQ(gibbs.GetStateHandle(c.text, c.exact), c.expected) << c.text;
    }
    CVXGibbs gibbs;
    gibbs.BufferNames.SetAtGrow(0, CVXString("a"));
    EXPECT_EQ(gibbs.GetBufferHandle(nullptr, false), -1);
}

TEST_F(Buffers, SortedStoringPlacesAndReplacesByRelativeStepValue)
{
    Store(10);
    Store(30);
    Store(20);
    EXPECT_EQ(Steps(), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(Gibbs().ActiveState, 1);

    Gibbs().Temperature = 900.0;
    Store(20, "again");
    EXPECT_EQ(Steps(), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(Gibbs().Buffers[buffer_].GetLine(1).temperature, 900.0);
    EXPECT_EQ(Gibbs().Buffers[buffer_].Comments[1], "again");
    Store(20.0000001); // 5e-9 relative: the same line
    EXPECT_EQ(Steps().size(), 3u);
    Store(20.000001); // 5e-8 relative: a new line after it
    EXPECT_EQ(Steps().size(), 4u);
    EXPECT_EQ(Steps()[2], 20.000001);
    Store(-5); // below every line: first
    EXPECT_EQ(Steps().front(), -5);
    ExpectPhasesParallel();

    // Appending ignores the order; unsorted without append goes to the front.
    Gibbs().stepValue = 1;
    ASSERT_EQ(Gibbs().StoreStateInBufferLine(buffer_, nullptr, true, true), 1);
    EXPECT_EQ(Steps().back(), 1);
    Gibbs().stepValue = 99;
    ASSERT_EQ(Gibbs().StoreStateInBufferLine(buffer_, nullptr, false, false), 1);
    EXPECT_EQ(Steps().front(), 99);
    ExpectPhasesParallel();
}

TEST_F(Buffers, APhaseWithoutLineRecordsCatchesUp)
{
    Store(1);
    Store(2);
    // As a phase created after the buffers: no line records at all.
    CVXPhase* beta = Phases()[1];
    beta->BufferLineSets.clear();
    Store(3);
    ExpectPhasesParallel();
    EXPECT_EQ(beta->BufferLineSets[0].GetNumLines(), Gibbs().Buffers[0].GetNumLines());
    EXPECT_TRUE(beta->BufferLineSets[static_cast<size_t>(buffer_)].IsStored(2));
    EXPECT_FALSE(beta->BufferLineSets[static_cast<size_t>(buffer_)].IsStored(0));
    // Its missing line reports, the rest of the line still loads.
    printed_.Clear();
    EXPECT_EQ(Gibbs().LoadStateFromBufferLine(buffer_, 0), 0);
    EXPECT_EQ(printed_.In(vx::io::Error), "Error loading state for phase 'BETA'");
    EXPECT_EQ(Gibbs().LoadStateFromBufferLine(buffer_, 2), 1);
}

TEST_F(Buffers, StepValueZeroIsComparedAbsolutely)
{
    Store(0);
    Store(0);
    EXPECT_EQ(Steps(), (std::vector<double>{0}));

    ASSERT_EQ(Gibbs().ClearBufferContent(buffer_), 1);
    Store(-1e-7);
    Store(0);
    EXPECT_EQ(Steps(), (std::vector<double>{-1e-7, 0}));
}

TEST_F(Buffers, NewBufferHeaderAndSelection)
{
    CVXGibbs& g = Gibbs();
    const CVXGibbsResultLines& header = g.Buffers[buffer_];
    EXPECT_EQ(header.stepType, 1u);
    EXPECT_EQ(header.stepWidth, 25.0);
    EXPECT_TRUE(header.stepFlags & 4);
    EXPECT_EQ(g.ActiveBuffer, buffer_);

    // Selecting another buffer and back brings the new buffer's settings back.
    g.stepType = 2;
    g.stepWidth = 7.0;
    g.stepFlags = 0;
    EXPECT_EQ(g.UpdateActiveBufferHeader(2), 1);
    EXPECT_EQ(g.SelectBuffer(0), 1);
    EXPECT_EQ(g.stepWidth, 25.0);
    EXPECT_EQ(g.SelectBuffer(buffer_), 1);
    EXPECT_EQ(g.stepType, 2u);
    EXPECT_EQ(g.stepWidth, 7.0);

    printed_.Clear();
    EXPECT_EQ(g.SelectBuffer(17), 0);
    EXPECT_EQ(g.ActiveBuffer, 17); // kept, read as "none" everywhere
    EXPECT_EQ(printed_.In(vx::io::Error), "*Error* Invalid Buffer-Handle");
    EXPECT_EQ(g.UpdateActiveBufferHeader(1), 0);
    EXPECT_EQ(g.GetLastBufferLineStepValue(), 0.0);

    EXPECT_EQ(g.CreateNewBuffer("TEST"), -1); // names compare ignoring case
}

TEST_F(Buffers, ThinningKeepsEveryOtherLineAndMarkedLines)
{
    for (int i = 0; i < 10; ++i) Store(i);
    EXPECT_EQ(Gibbs().ReduceBufferRecords(buffer_, 0, 9), 4);
    EXPECT_EQ(Steps(), (std::vector<double>{0, 1, 3, 5, 7, 9}));
    ExpectPhasesParallel();

    ASSERT_EQ(Gibbs().ClearBufferContent(buffer_), 1);
    for (int i = 0; i < 10; ++i) Store(i, i == 2 ? "x - PP - y" : nullptr);
    EXPECT_EQ(Gibbs().ReduceBufferRecords(buffer_, 0, 9), 3);
    EXPECT_EQ(Steps(), (std::vector<double>{0, 1, 2, 4, 6, 8, 9}));

    // Only lines inside the window are thinned.
    ASSERT_EQ(Gibbs().ClearBufferContent(buffer_), 1);
    for (int i = 0; i < 10; ++i) Store(i);
    EXPECT_EQ(Gibbs().ReduceBufferRecords(buffer_, 6, 9), 1);
    EXPECT_EQ(Steps(), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 8, 9}));
}

TEST_F(Buffers, ClearingByIndexAndByStepValue)
{
    int dataChanged = 0;
    const QMetaObject::Connection connection =
        QObject::connect(&Gibbs(), &CVXGibbs::bufferDataChanged, [&dataChanged] { ++dataChanged; });
    for (int i = 0; i < 6; ++i) Store(i * 10);
    EXPECT_EQ(Gibbs().ClearBufferRecordsIndex(buffer_, 2, -1), 4);
    EXPECT_EQ(Steps(), (std::vector<double>{0, 10}));
    ExpectPhasesParallel();
    EXPECT_EQ(dataChanged, 1);
    QObject::disconnect(connection);

    ASSERT_EQ(Gibbs().ClearBufferContent(buffer_), 1);
    for (int i = 0; i < 6; ++i) Store(i * 10);
    // Bounds in either order; a bound met within the tolerance is inside.
    EXPECT_EQ(Gibbs().ClearBufferRecords(buffer_, 30.000000001, 10), 3);
    EXPECT_EQ(Steps(), (std::vector<double>{0, 40, 50}));
    EXPECT_EQ(Gibbs().ClearBufferRecords(buffer_, 41, 49), 0);
    // A negative upper bound stands for the largest step value.
    EXPECT_EQ(Gibbs().ClearBufferRecords(buffer_, 40, -1), 2);
    EXPECT_EQ(Steps(), (std::vector<double>{0}));
    ExpectPhasesParallel();

    EXPECT_EQ(Gibbs().RemoveBufferRecord(buffer_, 0), 1);
    EXPECT_TRUE(Steps().empty());
    ExpectPhasesParallel();
}

TEST_F(Buffers, RemovingBuffersSelectsANeighbour)
{
    CVXGibbs& g = Gibbs();
    ASSERT_EQ(g.CreateNewBuffer("third"), 2);
    EXPECT_EQ(g.RemoveBuffer(2), 1);
    EXPECT_EQ(g.ActiveBuffer, 1);
    for (CVXPhase* p : Phases()) EXPECT_EQ(p->BufferLineSets.size(), 2u);
    EXPECT_EQ(g.RemoveBuffer(0), 1);
    EXPECT_EQ(g.ActiveBuffer, 0);
    EXPECT_STREQ(g.BufferNames[0].GetString(), "test");

    printed_.Clear();
    EXPECT_EQ(g.RemoveBuffer(0), 1);
    EXPECT_EQ(g.ActiveBuffer, -1);
    EXPECT_EQ(printed_.In(vx::io::Error), "*Error* Invalid Buffer-Handle");
    EXPECT_TRUE(g.Buffers.isEmpty());
    for (CVXPhase* p : Phases()) EXPECT_TRUE(p->BufferLineSets.empty());
}

TEST_F(Buffers, InvalidBufferOrLineIndexChangesNothing)
{
    Store(1);
    Store(2);
    CVXGibbs& g = Gibbs();
    const int bad[] = {-1, 99};
    for (int b : bad) {
        g.stepValue = 3;
        EXPECT_EQ(g.StoreStateInBufferLine(b, "x", true, false), 0);
        EXPECT_EQ(g.ClearBufferContent(b), 0);
        EXPECT_EQ(g.ClearBufferRecords(b, 0, 10), 0);
        EXPECT_EQ(g.ClearBufferRecordsIndex(b, 0, 1), 0);
        EXPECT_EQ(g.ReduceBufferRecords(b, 0, 10), 0);
        EXPECT_EQ(g.RemoveBufferRecord(b, 0), 0);
        EXPECT_EQ(g.RemoveBuffer(b), 0);
        double value = 0.0;
        double* values[] = {&value};
        const char* descriptors[] = {"T"};
        EXPECT_FALSE(g.GetBufferVariables(descriptors, values, 1, b));
    }
    EXPECT_EQ(g.RemoveBufferRecord(buffer_, 2), 0);
    EXPECT_EQ(g.RemoveBufferRecord(buffer_, -1), 0);
    EXPECT_EQ(g.ClearBufferRecordsIndex(buffer_, 0, 2), 0);
    EXPECT_EQ(g.ClearBufferRecordsIndex(buffer_, -2, 1), 0);
    EXPECT_EQ(g.LoadStateFromBufferLine(buffer_, 2), 0);
    EXPECT_EQ(g.LoadStateFromBufferLine(-1, 0), 0);
    EXPECT_EQ(Steps(), (std::vector<double>{1, 2}));
    EXPECT_EQ(g.Buffers.size(), 2);
    ExpectPhasesParallel();
}

TEST_F(Buffers, BufferLinesLoadBackAndServeVariables)
{
    CVXGibbs& g = Gibbs();
    CVXPhase* alpha = Phases()[0];
    const std::array<double, 3> temperatures = {900.0, 1000.0, 1100.0};
    std::array<double, 3> gm{};
    for (size_t i = 0; i < temperatures.size(); ++i) {
        g.SetTemperature(temperatures[i], true);
        g.CalcGibbsEnergies();
        gm[i] = alpha->gm;
        Store(temperatures[i]);
    }
    EXPECT_EQ(g.GetLastBufferLineStepValue(), 1100.0);

    g.SetTemperature(1500.0, true);
    ASSERT_EQ(g.LoadStateFromBufferLine(buffer_, 1), 1);
    EXPECT_EQ(g.Temperature, 1000.0);
    EXPECT_EQ(g.ActiveState, 1);
    EXPECT_DOUBLE_EQ(alpha->gm, gm[1]);

    // A buffer index beyond the buffers only sets the equation system up again.
    EXPECT_EQ(g.LoadStateFromBufferLine(g.Buffers.size(), 0), 1);
    EXPECT_EQ(g.Temperature, 1000.0);

    g.SetTemperature(1234.0, true);
    const int states = g.StateNames.GetSize();
    std::array<double, 3> T{};
    double* values[] = {T.data()};
    const char* descriptors[] = {"T"};
    ASSERT_TRUE(g.GetBufferVariables(descriptors, values, 1, buffer_)) << printed_.All();
    EXPECT_EQ(T, temperatures);
    EXPECT_EQ(g.Temperature, 1234.0);
    EXPECT_EQ(g.StateNames.GetSize(), states); // the temporary state is gone

    const char* unknown[] = {"no_such_variable_xyz"};
    EXPECT_FALSE(g.GetBufferVariables(unknown, values, 1, buffer_));
    EXPECT_EQ(g.Temperature, 1234.0);
}

using States = Buffers;

TEST_F(States, StoreAndLoadReproduceEnergyAndComposition)
{
    CVXGibbs& g = Gibbs();
    CVXPhase* alpha = Phases()[0];
    const int c = g.GetElementIndex("C");
    g.SetTemperature(1000.0, true);
    ASSERT_TRUE(g.SetTotalAmountOfElement(c, 0.02, false, 0, false));
    alpha->y(0, 0) = 0.7;
    alpha->y(0, 1) = 0.3;
    alpha->CalcMoleFractions(0);
    g.CalcGibbsEnergies();
    const double gm = alpha->gm;
    const double xC = alpha->x[c];
    double systemC = 0.0;
    ASSERT_TRUE(g.GetTotalAmountOfElement(c, systemC, false));

    const int first = g.CreateNewState("first", false);
    ASSERT_GE(first, 0);
    EXPECT_EQ(g.ActiveState, first);
    EXPECT_EQ(g.CreateNewState("FIRST", false), -1);
    const int second = g.CreateNewState("second", true);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(g.ActiveState, first); // kept

    g.SetTemperature(1400.0, true);
    ASSERT_TRUE(g.SetTotalAmountOfElement(c, 0.1, false, 0, false));
    alpha->y(0, 0) = 0.2;
    alpha->y(0, 1) = 0.8;
    alpha->CalcMoleFractions(0);
    g.CalcGibbsEnergies();
    ASSERT_NE(alpha->gm, gm);

    ASSERT_TRUE(g.LoadState(first));
    EXPECT_EQ(g.Temperature, 1000.0);
    EXPECT_DOUBLE_EQ(alpha->gm, gm);
    EXPECT_DOUBLE_EQ(alpha->x[c], xC);
    double loadedC = 0.0;
    ASSERT_TRUE(g.GetTotalAmountOfElement(c, loadedC, false));
    EXPECT_DOUBLE_EQ(loadedC, systemC);
    EXPECT_EQ(g.ActiveState, first);
}

TEST_F(States, InvalidIndicesAndRemoval)
{
    CVXGibbs& g = Gibbs();
    printed_.Clear();
    EXPECT_FALSE(g.StoreState(0));
    EXPECT_FALSE(g.LoadState(-1));
    EXPECT_EQ(printed_.In(vx::io::Error), "Invalid handle for state-buffer: 0Invalid handle for state-buffer: -1");
    EXPECT_FALSE(g.SetCurrentState(0));
    EXPECT_FALSE(g.RemoveState(0));
    EXPECT_EQ(g.CreateNewState(nullptr, false), -1);

    ASSERT_EQ(g.CreateNewState("a", false), 0);
    ASSERT_EQ(g.CreateNewState("b", false), 1);
    ASSERT_EQ(g.CreateNewState("c", false), 2);
    EXPECT_TRUE(g.SetCurrentState(1));
    EXPECT_EQ(g.ActiveState, 1);
    EXPECT_TRUE(g.RemoveState(2));
    EXPECT_EQ(g.ActiveState, 1);
    EXPECT_TRUE(g.RemoveState(0));
    EXPECT_EQ(g.ActiveState, 0); // past the end: the last state
    EXPECT_EQ(g.GetStateHandle("b", true), 0);
    // States of the system and of the phases stay in step.
    ASSERT_TRUE(g.StoreState(0));
    ASSERT_TRUE(g.LoadState(0));
}

} // namespace
