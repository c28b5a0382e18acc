#include "exceptions.h"
#include "null_checker.h"
#include "null_tracker.h"

#include <gtest/gtest.h>

#include <list>
#include <stdexcept>
#include <string>

using common::null::Checker;
using common::null::Tracker;

namespace {

// Stands in for a phase: trackers only compare and hand out addresses.
struct Dummy
{
    int value = 0;
};

using DummyTracker = Tracker<Dummy>;

DummyTracker::NameFunction named(const char* name)
{
    return [name] { return QString::fromUtf8(name); };
}

// The message a null handle raises on checked access.
template <class Handle>
std::string accessError(const Handle& handle)
{
    try {
        handle.operator->();
    } catch (const common::exc::InvalidObjectException& e) {
        return e.what();
    }
    return "<no error>";
}

} // namespace

TEST(NullChecker, NullAccessRaisesTheTypesText)
{
    // Phase handles work on the forward declaration alone.
    EXPECT_EQ(accessError(Checker<CVXPhase>()), "invalid phase");
    EXPECT_EQ(accessError(Checker<const CVXPhase>()), "invalid object");
    EXPECT_EQ(accessError(Checker<Dummy>()), "invalid object");

    const Tracker<CVXPhase> ref(named("Gibbs ref phase"));
    EXPECT_EQ(accessError(ref), "invalid phase: Gibbs ref phase");
    EXPECT_EQ(accessError(Tracker<CVXPhase>()), "invalid phase");
    EXPECT_EQ(accessError(Tracker<const CVXPhase>(named("kinetics manager"))),
              "invalid object: kinetics manager");

    // Every checked access raises; tests and unchecked access do not.
    const Checker<Dummy> null;
    EXPECT_THROW(*null, common::exc::InvalidObjectException);
    EXPECT_THROW(static_cast<Dummy*>(null), common::exc::InvalidObjectException);
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null);
    EXPECT_TRUE(!null);
    EXPECT_TRUE(null == nullptr);
    EXPECT_EQ(null.unchecked(), nullptr);
}

TEST(NullChecker, SetHandleYieldsItsObject)
{
    Dummy a{1};
    Dummy b{2};
    Checker<Dummy> handle(&a);
    EXPECT_EQ(handle->value, 1);
    EXPECT_EQ((*handle).value, 1);
    EXPECT_TRUE(handle == &a);
    EXPECT_TRUE(handle != &b);

    handle = &b;
    Dummy* raw = handle;
    EXPECT_EQ(raw, &b);
    handle.clear();
    EXPECT_TRUE(handle.isNull());
    EXPECT_THROW(handle->value, common::exc::InvalidObjectException);
}

TEST(NullTracker, InvalidateAllClearsOrCallsBack)
{
    Dummy phase;
    Dummy other;
    int callbacks = 0;
    DummyTracker plainA(named("a"), {}, &phase);
    DummyTracker plainB({}, {}, &phase);
    DummyTracker withCallback(named("c"), [&] { ++callbacks; }, &phase);
    DummyTracker elsewhere(named("d"), {}, &other);
    DummyTracker unset(named("e"));

    EXPECT_EQ(DummyTracker::invalidateAll(&phase), 3);
    EXPECT_TRUE(plainA.isNull());
    EXPECT_TRUE(plainB.isNull());
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(withCallback == &phase) << "the callback replaces clearing";
    EXPECT_TRUE(elsewhere == &other);
    EXPECT_EQ(accessError(plainA), "invalid object: a");

    // Destroyed trackers leave the registry; re-pointed ones follow their new object.
    EXPECT_EQ(DummyTracker::invalidateAll(&other), 1);
    {
        const DummyTracker temporary({}, [] {}, &other);
        EXPECT_EQ(DummyTracker::invalidateAll(&other), 1);
    }
    EXPECT_EQ(DummyTracker::invalidateAll(&other), 0);
    elsewhere = &other;
    EXPECT_EQ(DummyTracker::invalidateAll(&other), 1);
}

TEST(NullTracker, CallbacksMayDestroyTheirOwnTrackers)
{
    // The usual owner: a list whose entries remove themselves when their phase dies.
    Dummy phase;
    Dummy survivor;
    std::list<DummyTracker> precipitates;
    auto track = [&](Dummy* target) {
        const auto entry = precipitates.emplace(precipitates.end());
        *entry = DummyTracker(named("precipitate"), [&precipitates, entry] { precipitates.erase(entry); },
                              target);
    };
    for (int i = 0; i < 4; ++i) track(&phase);
    track(&survivor);

    EXPECT_EQ(DummyTracker::invalidateAll(&phase), 4);
    ASSERT_EQ(precipitates.size(), 1u);
    EXPECT_TRUE(precipitates.front() == &survivor);
    EXPECT_EQ(DummyTracker::invalidateAll(&phase), 0);
}

TEST(NullTracker, NamesOfTheTrackersThatUseAnObject)
{
    Dummy phase;
    Dummy other;
    DummyTracker first(named("Gibbs ref phase"), {}, &phase);
    DummyTracker second(named("kinetics manager"), [] {}, &phase);
    DummyTracker unnamed({}, {}, &phase);
    DummyTracker elsewhere(named("solid transformation"), {}, &other);

    const QStringList names = DummyTracker::trackerNames(&phase);
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(names.contains(QStringLiteral("Gibbs ref phase")));
    EXPECT_TRUE(names.contains(QStringLiteral("kinetics manager")));

    // The refusal the Gibbs system builds from it; registry order is not fixed.
    const QString refusal =
        QStringLiteral("Can not delete phase which is used:\n") + names.join(QStringLiteral("\r\n"));
    EXPECT_TRUE(refusal == "Can not delete phase which is used:\nGibbs ref phase\r\nkinetics manager" ||
                refusal == "Can not delete phase which is used:\nkinetics manager\r\nGibbs ref phase")
        << refusal.toStdString();

    Dummy unused;
    EXPECT_TRUE(DummyTracker::trackerNames(&unused).isEmpty());
}

TEST(NullTracker, CopiesShareFunctionsMovesTakeThem)
{
    Dummy phase;
    int callbacks = 0;
    DummyTracker original(named("orig"), [&] { ++callbacks; }, &phase);

    DummyTracker copy(original);
    DummyTracker copyAssigned;
    copyAssigned = original;
    EXPECT_EQ(DummyTracker::trackerNames(&phase).size(), 3);

    // The moved-from tracker keeps pointer and registration, not its functions.
    DummyTracker moved(std::move(original));
    EXPECT_TRUE(original == &phase);
    EXPECT_EQ(DummyTracker::trackerNames(&phase).size(), 3) << "original lost its name";

    DummyTracker moveAssigned;
    moveAssigned = std::move(copy);
    EXPECT_TRUE(copy == &phase);

    // original and copy have no callback any more: they are cleared; the other
    // three call back.
    EXPECT_EQ(DummyTracker::invalidateAll(&phase), 5);
    EXPECT_EQ(callbacks, 3);
    EXPECT_TRUE(original.isNull());
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(accessError(original), "invalid object");
    EXPECT_TRUE(moved == &phase);
    EXPECT_TRUE(moveAssigned == &phase);

    moved.clear();
    EXPECT_EQ(accessError(moved), "invalid object: orig");
}
