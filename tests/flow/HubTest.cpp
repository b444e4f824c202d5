/*
 * Checks the static event hub: who is called on a raise, in what order, and when the game state
 * and the end latch change relative to the subscribers. EndGame sets the latch, calls the
 * subscribers and then takes the new state from the container; BootGame calls its subscribers
 * first and then resets both. The lists and the state are shared by the whole process, so the
 * fixture resets the state around each test and takes back the subscriptions it made. The last
 * tests cover the container that carries the event data.
 */
#include "flow/OrvixEvents.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Orvix;

namespace {

// One record for all listeners, so it shows the order of calls between them as well as their
// number.
std::vector<std::string> gCalls;

// A subscriber with two member operations, so handler identity can be checked.
struct Listener {
    explicit Listener(std::string n = "") : name(std::move(n)) {}
    std::string name;
    DataContainerPtr kept;
    // Runs after the name is recorded and the container is kept, so a hook that throws or raises
    // again still leaves its own call in the record.
    std::function<void(const DataContainerPtr&)> also;
    void On(DataContainerPtr d) {
        gCalls.push_back(name);
        kept = d;
        if (also) also(d);
    }
    void Other(DataContainerPtr) { gCalls.push_back(name + ".other"); }
    // Writes name, level, state and latch as they are during the call, for example "a:7:2:1".
    void Boot(UserData u) {
        gCalls.push_back(name + ":" + std::to_string(u.levelNo) + ":" +
                         std::to_string(int(OrvixEvents::gameState.get())) + ":" +
                         std::to_string(OrvixEvents::endGame));
    }
};

struct Hub : ::testing::Test {
    Hub() {
        gCalls.clear();
        OrvixEvents::gameState = GameState::Boot;
        OrvixEvents::endGame = false;
    }
    // Listeners are locals of a test body while the event lists outlive it. What goes through sub
    // is removed by the destructor; a test that calls Subscribe directly has to unsubscribe by
    // itself, or a later raise would call a listener that is gone.
    std::vector<
        std::pair<EventList<DataContainerPtr>*, std::pair<Listener*, void (Listener::*)(DataContainerPtr)>>>
        subs;
    void sub(EventList<DataContainerPtr>& list, Listener& l,
             void (Listener::*m)(DataContainerPtr) = &Listener::On) {
        list.Subscribe(&l, m);
        subs.push_back({&list, {&l, m}});
    }
    ~Hub() override {
        // Newest first, in step with Unsubscribe, which takes the last equal handler.
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            it->first->Unsubscribe(it->second.first, it->second.second);
        OrvixEvents::gameState = GameState::Boot;
        OrvixEvents::endGame = false;
    }
    // The smallest container an end accepts: "state" alone decides between Win and Fail.
    static DataContainerPtr end(bool state) {
        auto c = DataContainer::Make();
        c->Add("state", state);
        return c;
    }
};

} // namespace

TEST_F(Hub, RaisesWithoutSubscribersStillMakeTheirStateChanges) {
    OrvixEvents::StartGame(DataContainer::Make());
    EXPECT_EQ(OrvixEvents::gameState, GameState::Game);
    OrvixEvents::EndGame(end(false));
    EXPECT_EQ(OrvixEvents::gameState, GameState::Fail);
    EXPECT_TRUE(OrvixEvents::endGame);
    // These three raises only notify: the Fail from the end above has to survive them.
    OrvixEvents::NextLevel(nullptr);
    OrvixEvents::RestartGame(nullptr);
    OrvixEvents::BootGameCompleted(nullptr);
    EXPECT_EQ(OrvixEvents::gameState, GameState::Fail);
    OrvixEvents::BootGame(UserData{});
    EXPECT_EQ(OrvixEvents::gameState, GameState::Boot);
    EXPECT_FALSE(OrvixEvents::endGame);
}

TEST_F(Hub, OnlyTheFirstEndPerBootPassesEvenFromInsideAHandler) {
    Listener a{"a"};
    // Both further ends carry a win, so if either got through, the state would finish as Win and
    // "a" would be recorded more than once.
    a.also = [](const DataContainerPtr&) { OrvixEvents::EndGame(end(true)); }; // nested: dropped
    sub(OrvixEvents::OnEndGame, a);
    // Accepted while still in Boot, like any first end.
    OrvixEvents::EndGame(end(false));
    OrvixEvents::EndGame(end(true));
    EXPECT_EQ(gCalls, std::vector<std::string>{"a"});
    EXPECT_EQ(OrvixEvents::gameState, GameState::Fail);

    // Booting clears the latch, and the next end counts again.
    OrvixEvents::BootGame(UserData{});
    OrvixEvents::EndGame(end(true));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(OrvixEvents::gameState, GameState::Win);
}

TEST_F(Hub, BootSubscribersSeeThePreviousRoundsStateBeforeTheReset) {
    OrvixEvents::StartGame(nullptr);
    OrvixEvents::EndGame(end(true));
    Listener a{"a"};
    OrvixEvents::OnBootGame.Subscribe(&a, &Listener::Boot);
    OrvixEvents::BootGame(UserData{7});
    OrvixEvents::OnBootGame.Unsubscribe(&a, &Listener::Boot);
    // 7 is the level passed in, 2 the state left by the win, and 1 the latch still set. After a
    // reset before the call, the last two would show the boot values.
    EXPECT_EQ(gCalls, std::vector<std::string>{"a:7:2:1"});
    EXPECT_EQ(OrvixEvents::gameState, GameState::Boot);
}

TEST_F(Hub, ChangesDuringARaiseTakeEffectFromTheNextRaise) {
    Listener a{"a"}, b{"b"}, c{"c"};
    // The first raise still calls b, although a has just removed it, and does not call c, although
    // a has just added it: a raise works with the handlers present when it began.
    a.also = [&](const DataContainerPtr&) {
        OrvixEvents::OnStartGame.Unsubscribe(&b, &Listener::On);
        OrvixEvents::OnStartGame.Subscribe(&c, &Listener::On);
    };
    sub(OrvixEvents::OnStartGame, a);
    sub(OrvixEvents::OnStartGame, b);
    OrvixEvents::StartGame(nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a", "b"}));
    // Without this the second raise would subscribe c once more.
    a.also = nullptr;
    gCalls.clear();
    OrvixEvents::StartGame(nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a", "c"}));
    // c was subscribed directly, so the fixture knows nothing of it. For b the fixture's later
    // removal finds nothing, which is allowed.
    OrvixEvents::OnStartGame.Unsubscribe(&c, &Listener::On);
}

TEST_F(Hub, DoubleSubscriptionCallsTwiceAndUnsubscribingRemovesTheLastEqualHandler) {
    Listener a{"a"}, b{"b"};
    auto& list = OrvixEvents::OnNextLevel;
    list.Subscribe(&a, &Listener::On);
    list.Subscribe(&b, &Listener::On);
    list.Subscribe(&a, &Listener::On);
    list.Subscribe(&a, &Listener::Other);
    OrvixEvents::NextLevel(nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a", "b", "a", "a.other"}));

    // Same operation on another object, or another operation of the same object, is a different handler.
    Listener stranger{"s"};
    list.Unsubscribe(&stranger, &Listener::On);
    // Removing the first equal handler instead would leave the order b, a, a.other.
    list.Unsubscribe(&a, &Listener::On); // the last a.On, after b
    gCalls.clear();
    OrvixEvents::NextLevel(nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a", "b", "a.other"}));

    list.Unsubscribe(&a, &Listener::On);
    list.Unsubscribe(&a, &Listener::On); // not there any more: no error
    list.Unsubscribe(&b, &Listener::On);
    list.Unsubscribe(&a, &Listener::Other);
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(Hub, AnErrorInAHandlerEndsTheRaiseAndSkipsTheStateChangeButKeepsTheLatch) {
    Listener a{"a"}, b{"b"};
    // The hook throws after "a" is recorded, and b is never reached.
    a.also = [](const DataContainerPtr&) { throw std::runtime_error("boom"); };
    sub(OrvixEvents::OnEndGame, a);
    sub(OrvixEvents::OnEndGame, b);
    OrvixEvents::StartGame(nullptr);
    EXPECT_THROW(OrvixEvents::EndGame(end(true)), std::runtime_error);
    EXPECT_EQ(gCalls, std::vector<std::string>{"a"});
    // The state changes only after all subscribers have returned, so it remains Game. The latch is
    // set before them, so further ends are dropped until the next boot.
    EXPECT_EQ(OrvixEvents::gameState, GameState::Game);
    EXPECT_TRUE(OrvixEvents::endGame);
}

TEST_F(Hub, AnEndWithoutStateFailsAfterTheSubscribersAndLeavesTheStateAlone) {
    Listener a{"a"};
    sub(OrvixEvents::OnEndGame, a);
    OrvixEvents::StartGame(nullptr);
    // The missing "state" is noticed only when the hub reads it, which is after the subscribers
    // have run.
    EXPECT_THROW(OrvixEvents::EndGame(DataContainer::Make()), KeyNotFoundError);
    EXPECT_EQ(gCalls, std::vector<std::string>{"a"});
    EXPECT_EQ(OrvixEvents::gameState, GameState::Game);
    EXPECT_TRUE(OrvixEvents::endGame);
}

TEST_F(Hub, SubscribersMayKeepTheContainerAfterTheRaise) {
    Listener a{"a"};
    sub(OrvixEvents::OnEndGame, a);
    {
        // The inner block gives up the test's own pointer, so afterwards the listener's copy is
        // what keeps the container alive.
        auto c = DataContainer::Make();
        c->Add("state", true).Add("trueScore", 40).Add("failScore", 3);
        OrvixEvents::EndGame(c);
    }
    ASSERT_TRUE(a.kept);
    EXPECT_EQ(a.kept->Get<std::int32_t>("trueScore"), 40);
}

TEST_F(Hub, HandlersOfDestroyedComponentsAreSkippedAndDropped) {
    // Unlike the plain listeners, this subscriber is a component, and the list can tell when it
    // has been destroyed.
    struct Sub : lx::Component {
        int calls = 0;
        void On(DataContainerPtr) { ++calls; }
    };
    lxtest::TestWorld tw;
    auto* go = tw.scene().createObject("s");
    auto* s = go->addComponent<Sub>();
    OrvixEvents::OnRestartGame.Subscribe(s, &Sub::On);
    OrvixEvents::RestartGame(nullptr);
    EXPECT_EQ(s->calls, 1);
    tw.scene().destroyImmediate(go); // never unsubscribed
    // The count is already 0 before another raise takes place.
    EXPECT_EQ(OrvixEvents::OnRestartGame.Count(), 0u);
    OrvixEvents::RestartGame(nullptr); // must not touch the freed component
}

TEST_F(Hub, ConcurrentSubscriptionsLoseNoneOfEachOther) {
    constexpr int kThreads = 4, kEach = 200;
    // Each thread works on its own slice, thread 1 on 200 to 399, and the vector never grows, so
    // the handler addresses stay valid. Only the event list is contended, and 4 x 200 = 800
    // handlers must be in it at the end.
    std::vector<Listener> listeners(kThreads * kEach);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                OrvixEvents::OnBootGameCompleted.Subscribe(&listeners[t * kEach + i], &Listener::On);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(OrvixEvents::OnBootGameCompleted.Count(), size_t(kThreads * kEach));
    // The first group has been joined, so subscribing and unsubscribing never overlap here.
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                OrvixEvents::OnBootGameCompleted.Unsubscribe(&listeners[t * kEach + i], &Listener::On);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(OrvixEvents::OnBootGameCompleted.Count(), 0u);
}

TEST(DataContainer, AddChainsAndRefusesADuplicateKeyWithoutChangingTheContainer) {
    auto c = DataContainer::Make();
    DataContainer& same = c->Add("state", true).Add("trueScore", 40).Add("failScore", 3);
    EXPECT_EQ(&same, c.get());
    // The refused Add must leave the first value, true, in place and the size at 3.
    EXPECT_THROW(c->Add("state", false), DuplicateKeyError);
    EXPECT_TRUE(c->Get<bool>("state"));
    EXPECT_EQ(c->datas.size(), 3u);
}

TEST(DataContainer, MissingKeyAndWrongTypeAreDistinctErrors) {
    auto c = DataContainer::Make();
    // Two separate keys, since case counts: "state" holds a number and "State" a boolean.
    c->Add("state", 1).Add("State", true);
    EXPECT_THROW(c->Get("trueScore"), KeyNotFoundError);
    EXPECT_THROW(c->Get<bool>("state"), InvalidCastError); // a number is not a boolean
    EXPECT_THROW(c->Get<std::int32_t>("missing"), KeyNotFoundError);
    EXPECT_TRUE(c->Get<bool>("State")); // keys are case-sensitive
}

TEST(DataContainer, ToStringWritesTheValuesAsAJsonArray) {
    auto c = DataContainer::Make();
    c->Add("a", true).Add("b", 7).Add("c", "word").Add("d", 2.5);
    // Keys are left out. Here they were added in alphabetical order, so this doesn't tell which of
    // the two orders the output follows.
    EXPECT_EQ(c->ToString(), R"([true,7,"word",2.5])");
    EXPECT_EQ(DataContainer().ToString(), "[]");
}
