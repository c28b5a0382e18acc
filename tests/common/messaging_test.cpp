#include "messaging/ad_hoc_subscriber.h"
#include "messaging/managed_publisher.h"
#include "messaging/managed_subscriber.h"
#include "messaging/publisher_subscriber.h"
#include "messaging/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <thread>

namespace msg = common::messaging;

namespace {

using StringAction = msg::Action<QString>;
using Pub = msg::Publisher<QString>;
using Sub = msg::Subscriber<QString>;
using ManagedPub = msg::ManagedPublisher<QString>;
using AdHoc = msg::AdHocSubscriber<QString>;
using StringRegistry = msg::Registry<QString>;

// A subscriber that logs "<name>:<tag>" for every action it receives.
std::unique_ptr<AdHoc> logger(QStringList& log, const QString& name, const QString& pattern = {})
{
    return std::make_unique<AdHoc>(
        [&log, name](const StringAction& action) { log << name + QLatin1Char(':') + action.tag; },
        pattern);
}

QList<Sub*> subs(std::initializer_list<Sub*> list) { return QList<Sub*>(list); }
QList<Pub*> pubs(std::initializer_list<Pub*> list) { return QList<Pub*>(list); }

StringAction action(const QString& tag)
{
    static QString value = QStringLiteral("value");
    return StringAction(msg::Changed, &value, tag);
}

std::string hexAddress(const void* object)
{
    std::ostringstream out;
    out << std::hex << reinterpret_cast<std::uintptr_t>(object);
    return out.str();
}

// A publisher and subscriber in one object, built along one line so that the
// registry sees the whole object while it files either half.
class Node : public Pub, public Sub
{
public:
    void receive(StringAction action) override { received << action.tag; }
    QStringList received;
};
using ManagedNode = msg::ManagedPublisher<QString, msg::Action_E_t, msg::ManagedSubscriber<QString, msg::Action_E_t, Node>>;

} // namespace

TEST(Messaging, SubscribersFiledBeforeOrAfterAPublisherConnect)
{
    QStringList log;
    const auto early = logger(log, "early", "alloy");
    ManagedPub publisher(QStringList{"steel.alloy.phases"});
    const auto late = logger(log, "late", "alloy");
    const auto unrelated = logger(log, "unrelated", "ceramic");

    EXPECT_EQ(publisher.subscribers(), subs({early.get(), late.get()}));
    EXPECT_EQ(early->publishers(), pubs({&publisher}));
    EXPECT_TRUE(unrelated->publishers().isEmpty());

    // Values and codes pass through untouched.
    QString value = QStringLiteral("fcc");
    StringAction received(msg::NoAction, nullptr);
    const AdHoc probe([&](StringAction a) { received = a; }, "alloy");
    publisher.publish(StringAction(msg::Removed, &value, "t"));
    EXPECT_EQ(log, QStringList({"early:t", "late:t"}));
    EXPECT_EQ(received.value, &value);
    EXPECT_EQ(received.code, msg::Removed);
    EXPECT_EQ(received.tag, "t");
}

TEST(Messaging, AnActionWithoutTagCarriesTheMarker)
{
    const StringAction untagged(msg::Added, nullptr);
    EXPECT_EQ(untagged.tag, "[no tag set]");
    EXPECT_EQ(untagged.code, msg::Added);
    EXPECT_EQ(untagged.value, nullptr);
}

struct MatchCase
{
    const char* pattern;
    const char* tag;
    bool matches;
};

class MessagingMatch : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(MessagingMatch, PatternAgainstTag)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(StringRegistry::matchesTag(c.pattern, c.tag), c.matches);

    // The same answer decides whether the registry connects a pair.
    QStringList log;
    const auto subscriber = logger(log, "s", c.pattern);
    const ManagedPub publisher(QStringList{c.tag});
    EXPECT_EQ(publisher.subscribers().size(), c.matches ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Messaging, MessagingMatch,
                         ::testing::Values(MatchCase{"phase", "fcc.phase.list", true},
                                           MatchCase{"^fcc", "fcc.phase", true},
                                           MatchCase{"^phase", "fcc.phase", false},
                                           MatchCase{"list$", "fcc.phase.list", true},
                                           MatchCase{"Phase", "fcc.phase", false},
                                           MatchCase{"f.c", "fcc", true},
                                           MatchCase{"f*c", "bcc", true},
                                           MatchCase{"[unclosed", "[unclosed", false},
                                           MatchCase{"a(b", "a(b", false}));

TEST(Messaging, PairsMatchingSeveralTimesSubscribeOnce)
{
    StringRegistry& registry = StringRegistry::instance();
    QStringList log;
    const auto subscriber = logger(log, "s", "calc");

    Pub publisher;
    EXPECT_EQ(registry.registerPublisher(&publisher, {"calc.T", "calc.P", "other"}), 2);
    EXPECT_EQ(publisher.subscribers(), subs({subscriber.get()}));
    publisher.publish(action("x"));
    EXPECT_EQ(log, QStringList{"s:x"});

    // The subscriber side counts the same way.
    const auto unfiled = logger(log, "u");
    EXPECT_EQ(registry.registerSubscriber(unfiled.get(), "calc\\.[TP]"), 2);
    EXPECT_EQ(publisher.subscribers(), subs({subscriber.get(), unfiled.get()}));
    registry.unregisterPublisher(&publisher);
}

TEST(Messaging, UnsubscribeUnlinksBothSides)
{
    QStringList log;
    const auto s = logger(log, "s");
    const auto t = logger(log, "t");
    auto publisher = std::make_unique<Pub>();
    publisher->subscribe(s.get());
    publisher->subscribe(t.get());
    publisher->subscribe(s.get());
    EXPECT_EQ(publisher->subscribers(), subs({s.get(), t.get()}));

    publisher->unsubscribe(s.get());
    // Were S still listing P, destroying P and then S would call into freed memory.
    EXPECT_TRUE(s->publishers().isEmpty());
    EXPECT_EQ(publisher->subscribers(), subs({t.get()}));
    publisher->publish(action("1"));

    // Subscribing again appends at the end.
    publisher->subscribe(s.get());
    publisher->publish(action("2"));
    EXPECT_EQ(log, QStringList({"t:1", "t:2", "s:2"}));

    // The subscriber side unlinks both sides too.
    t->removePublisher(publisher.get());
    EXPECT_EQ(publisher->subscribers(), subs({s.get()}));

    publisher->unsubscribe(s.get());
    publisher.reset();
    EXPECT_TRUE(s->publishers().isEmpty());
    EXPECT_TRUE(t->publishers().isEmpty());
}

TEST(Messaging, DestroyingEitherSideUnlinksTheOther)
{
    QStringList log;
    auto s = logger(log, "s", "^gibbs$");
    const auto t = logger(log, "t", "^gibbs$");
    {
        ManagedPub publisher(QStringList{"gibbs"});
        s.reset();
        EXPECT_EQ(publisher.subscribers(), subs({t.get()}));
        publisher.publish(action("gibbs"));
    }
    EXPECT_TRUE(t->publishers().isEmpty());
    EXPECT_EQ(log, QStringList{"t:gibbs"});
}

TEST(Messaging, PublishOnceReachesTheMatchingFiledSubscribers)
{
    QStringList log;
    const auto a = logger(log, "a", "^job\\.");
    const auto b = logger(log, "b", "done");
    const auto c = logger(log, "c", "failed");

    msg::publishOnce(QStringLiteral("job.done"), action("overwritten"));

    // Found in the registry, hence subscribed (and called) in address order.
    const QStringList expected = std::less<Sub*>()(a.get(), b.get()) ? QStringList{"a:job.done", "b:job.done"}
                                                                    : QStringList{"b:job.done", "a:job.done"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(a->publishers().isEmpty());
    EXPECT_TRUE(b->publishers().isEmpty());
}

TEST(Messaging, EmptyPatternsAndTagListsConnectNothing)
{
    QStringList log;
    const auto unfiled = logger(log, "u");
    const auto everything = logger(log, "e", ".*");
    ManagedPub tagged(QStringList{"x"});
    const ManagedPub untagged(QStringList{});

    EXPECT_EQ(tagged.subscribers(), subs({everything.get()}));
    EXPECT_TRUE(untagged.subscribers().isEmpty());

    tagged.subscribe(unfiled.get());
    tagged.publish(action("x"));
    EXPECT_EQ(log, QStringList({"e:x", "u:x"}));
}

TEST(Messaging, ObjectsNeverSubscribeToThemselves)
{
    ManagedNode first(QStringList{"node.first"}, QStringLiteral("^node"));
    ManagedNode second(QStringList{"node.second"}, QStringLiteral("^node"));

    EXPECT_EQ(first.subscribers(), subs({&second}));
    EXPECT_EQ(second.subscribers(), subs({&first}));
    first.publish(action("ping"));
    EXPECT_TRUE(first.received.isEmpty());
    EXPECT_EQ(second.received, QStringList{"ping"});
}

TEST(Messaging, ReceiversMayChangeSubscriptionsDuringDelivery)
{
    QStringList log;
    Pub publisher;
    Pub echo;
    const auto late = logger(log, "late");
    const auto echoed = logger(log, "echoed");
    echo.subscribe(echoed.get());
    auto victim = logger(log, "victim");

    // The first receiver re-publishes, subscribes a newcomer, drops itself and
    // destroys a subscriber further down the list.
    std::unique_ptr<AdHoc> first;
    first = std::make_unique<AdHoc>(
        [&](const StringAction& a) {
            log << "first:" + a.tag;
            echo.publish(action("nested"));
            publisher.subscribe(late.get());
            publisher.unsubscribe(first.get());
            victim.reset();
        },
        QString());
    publisher.subscribe(first.get());
    publisher.subscribe(victim.get());

    publisher.publish(action("1"));
    publisher.publish(action("2"));
    EXPECT_EQ(log, QStringList({"first:1", "echoed:nested", "late:2"}));
    EXPECT_EQ(publisher.subscribers(), subs({late.get()}));
}

TEST(Messaging, AReceiverErrorEndsTheDeliveryAndReleasesTheLocks)
{
    QStringList log;
    Pub publisher;
    AdHoc failing([](const StringAction&) { throw common::exc::GeneralException("N/A", "N/A", "boom"); },
                        QString());
    const auto after = logger(log, "after");
    publisher.subscribe(&failing);
    publisher.subscribe(after.get());

    EXPECT_THROW(publisher.publish(action("1")), common::exc::GeneralException);
    EXPECT_TRUE(log.isEmpty());

    // Another thread can still publish and change subscriptions.
    std::thread([&] {
        publisher.unsubscribe(&failing);
        publisher.publish(action("2"));
    }).join();
    EXPECT_EQ(log, QStringList{"after:2"});
}

TEST(Messaging, ReregistrationRaisesAndChangesNothing)
{
    StringRegistry& registry = StringRegistry::instance();
    QStringList log;
    const auto subscriber = logger(log, "s", "phase");
    ManagedPub publisher(QStringList{"phase.a", "phase.b"});

    try {
        registry.registerSubscriber(subscriber.get(), "other");
        ADD_FAILURE() << "no error";
    } catch (const common::exc::ReregisteredSubscriberException& e) {
        EXPECT_EQ(e.toStdString(), "N/A[N/A]: Subscriber @" + hexAddress(static_cast<Sub*>(subscriber.get())) +
                                       " with tags 'other' was already registered with tags 'phase'");
    }
    try {
        registry.registerPublisher(&publisher, {"x", "y"});
        ADD_FAILURE() << "no error";
    } catch (const common::exc::ReregisteredPublisherException& e) {
        EXPECT_STREQ(e.what(), ("Publisher @" + hexAddress(static_cast<Pub*>(&publisher)) +
                                " with tags 'x, y' was already registered with tags 'phase.a, phase.b'")
                                   .c_str());
    }

    EXPECT_EQ(publisher.subscribers(), subs({subscriber.get()}));
    const auto newcomer = logger(log, "n", "phase.b");
    EXPECT_EQ(publisher.subscribers(), subs({subscriber.get(), newcomer.get()}));
}

TEST(Messaging, AManagedPublisherReplacesAStaleEntryAtItsAddress)
{
    QStringList log;
    const auto staleListener = logger(log, "stale", "^stale$");
    const auto freshListener = logger(log, "fresh", "^fresh$");

    // A plain publisher filed by hand and destroyed leaves its entry behind.
    alignas(ManagedPub) unsigned char storage[std::max(sizeof(ManagedPub), sizeof(Pub))];
    Pub* plain = new (storage) Pub;
    StringRegistry::instance().registerPublisher(plain, {"stale"});
    plain->~Pub();
    EXPECT_TRUE(staleListener->publishers().isEmpty());

    auto* managed = new (storage) ManagedPub(QStringList{"fresh"});
    EXPECT_EQ(managed->subscribers(), subs({freshListener.get()}));
    managed->~ManagedPub();

    // Nothing of either is left filed.
    const auto later = logger(log, "later", "stale|fresh");
    EXPECT_TRUE(later->publishers().isEmpty());
}

TEST(Messaging, ValueTypesHaveSeparateRegistries)
{
    QStringList log;
    const auto text = logger(log, "text", "flag");
    bool seen = false;
    const msg::AdHocSubscriber<bool> flag([&](const msg::Action<bool>& a) { seen = *a.value; }, "flag");
    msg::ManagedPublisher<bool> publisher(QStringList{"flag"});

    EXPECT_TRUE(text->publishers().isEmpty());
    bool value = true;
    publisher.publish(msg::Action<bool>(msg::Changed, &value));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(log.isEmpty());
}

TEST(Messaging, LinkedObjectsDestroyedOnTwoThreads)
{
    // Each side unlinks the other on destruction; the one subscription lock
    // keeps them from waiting on each other.
    for (int round = 0; round < 300; ++round) {
        auto* publisher = new ManagedPub(QStringList{"race"});
        QStringList log;
        auto subscriber = logger(log, "s", "^race$");
        ASSERT_EQ(publisher->subscribers().size(), 1);

        std::barrier start(2);
        std::thread a([&] {
            start.arrive_and_wait();
            delete publisher;
        });
        std::thread b([&] {
            start.arrive_and_wait();
            subscriber.reset();
        });
        a.join();
        b.join();
    }
}

TEST(Messaging, SubscribersDestroyedWhilePublishing)
{
    // A subscriber's destruction waits for a delivery in progress, so its
    // receiver never runs on a destroyed object.
    Pub publisher;
    std::atomic<bool> done = false;
    std::thread churn([&] {
        while (!done) {
            int count = 0;
            auto subscriber = std::make_unique<AdHoc>([&count](const StringAction&) { ++count; }, QString());
            publisher.subscribe(subscriber.get());
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 20000; ++i) publisher.publish(action("tick"));
    done = true;
    churn.join();
    EXPECT_TRUE(publisher.subscribers().isEmpty());
}
