/*
 * Checks the rules of a round one at a time: knock-outs between two runners, picking up cubes,
 * unloading at a board, and the pull on the carrier. The tests mostly call the collision and
 * trigger handlers themselves, so the moment and order of each contact are exact, and then advance
 * the world to let the timed effects play out. Speeds are set up by moving a runner between two
 * velocity samples. Results are read from the stack, the controller's input flag and the
 * destructed mark. Each test builds its own world, and the two fixtures hand the runners their
 * cubes through the carriers.
 */
#include "tests/characters/RunnerFixture.h"

#include "characters/CollisionController.h"
#include "characters/ControllerBase.h"
#include "puzzle/WordArea.h"
#include "utils/VelocityUtil.h"

#include <gtest/gtest.h>

using namespace lx;
using Code::Character;

namespace {

// True while the runner may move. The runner must have a controller, as the pointer is used
// unchecked.
bool inputOf(Character* c) {
    return c->getComponent<Code::ControllerBase>()->input;
}

// Gives a runner a measured speed, as its per-frame sample would.
void setSpeed(Character* c, float unitsPerSecond) {
    // A speed of 5 becomes a shift of 0.1 units over 0.02 s, which the second sample measures as 5
    // again. The first sample is needed so that earlier movement doesn't count towards the result.
    float dt = 0.02f;
    c->velocityUtil->Update(dt); // settle on the current position
    c->transform().translate(Vec3(unitsPerSecond * dt, 0, 0), Space::World);
    c->velocityUtil->Update(dt);
}

// Two runners with one cube each, so a stackIndex of 1 means the stack was kept and 0 means it was
// lost.
struct Pair {
    lxtest::RunnerWorld w;
    Character* a;
    Character* b;
    Pair() {
        w.carrier("a");
        w.carrier("b");
        a = w.runner("a", {0, 0, 0});
        b = w.runner("b", {0, 0, 3}); // same x: equal speeds measure exactly equal
        w.step();
        for (auto* name : {"a", "b"}) {
            auto* t = Code::Transporter::FindByPlayerName(name);
            t->AddPart(&w.cube(std::string("X") + name, {-5, 0.5f, 0})->transform());
        }
    }
};

} // namespace

TEST(CollisionController, OnlyAStrictlyFasterRunnerKnocksTheOtherOutWhicheverCallComesFirst) {
    struct Case {
        float speedA, speedB;
        bool aFirst;
        bool bLoses;
    };
    // An unequal and an equal pairing, each in both call orders, since either runner's contact may
    // be handled first.
    for (Case c : {Case{5, 3, true, true}, Case{5, 3, false, true}, Case{4, 4, true, false},
                   Case{4, 4, false, false}}) {
        Pair p;
        setSpeed(p.a, c.speedA);
        setSpeed(p.b, c.speedB);
        if (c.aFirst) {
            Code::CollisionController::Collision(p.a, p.b);
            Code::CollisionController::Collision(p.b, p.a);
        } else {
            Code::CollisionController::Collision(p.b, p.a);
            Code::CollisionController::Collision(p.a, p.b);
        }
        SCOPED_TRACE(testing::Message()
                     << c.speedA << " vs " << c.speedB << (c.aFirst ? " a first" : " b first"));
        // The second call must change nothing. With 5 against 3, b ends at 0 and a stays at 1 in
        // either order.
        EXPECT_EQ(p.b->transporter->stackIndex, c.bLoses ? 0 : 1);
        EXPECT_EQ(p.a->transporter->stackIndex, 1);
        EXPECT_EQ(inputOf(p.b), !c.bLoses);
        EXPECT_TRUE(inputOf(p.a));
        // The mark goes to the winner as well as the loser, so it tells that a knock-out happened,
        // not who lost it.
        EXPECT_EQ(p.a->destructed, c.bLoses);
        EXPECT_EQ(p.b->destructed, c.bLoses);
    }
}

TEST(CollisionController, MarksBothRunnersFor0Point1SecondsAndFreezesTheLoserForOneSecond) {
    Pair p;
    setSpeed(p.a, 5);
    setSpeed(p.b, 1);
    Code::CollisionController::Collision(p.a, p.b);
    ASSERT_TRUE(p.a->destructed && p.b->destructed);

    // While marked, a second bump does nothing and no cube is picked up.
    Code::LetterBlock* loose = p.w.cube("L", {9, 0.5f, 9});
    // The winner's stack is emptied first, so that a stackIndex of 0 further down proves the loose
    // cube wasn't taken.
    p.a->transporter->Destruct();
    // The speeds are now reversed, 9 against 0: without the mark this bump would knock out a and
    // stop its input.
    setSpeed(p.b, 9);
    setSpeed(p.a, 0);
    Code::CollisionController::Collision(p.b, p.a);
    EXPECT_TRUE(inputOf(p.a));
    p.w.step();
    p.a->onTriggerEnter(*loose->getComponent<Collider>());
    EXPECT_EQ(p.a->transporter->stackIndex, 0);

    p.w.advance(0.08);
    EXPECT_TRUE(p.a->destructed);
    p.w.advance(0.05);
    EXPECT_FALSE(p.a->destructed);
    EXPECT_FALSE(p.b->destructed);
    EXPECT_TRUE(inputOf(p.a)); // the winner moves at once
    EXPECT_FALSE(inputOf(p.b));
    // The advances add up to 0.93 s here, still inside the one-second freeze, and to 1.03 s after
    // the next one, just past it.
    p.w.advance(0.8);
    EXPECT_FALSE(inputOf(p.b));
    p.w.advance(0.1);
    EXPECT_TRUE(inputOf(p.b));
}

TEST(Character, PicksUpOnlyCubesThatEnterSlowerThanOneUnitPerSecond) {
    lxtest::RunnerWorld w;
    w.carrier("p");
    Character* r = w.runner("p");
    Code::LetterBlock* slow = w.cube("S", {5, 0.5f, 0});
    Code::LetterBlock* fast = w.cube("F", {7, 0.5f, 0});
    w.step(2);
    // A kinematic body isn't moved by forces or gravity, so the shift below alone decides the
    // measured speed.
    fast->getComponent<Rigidbody>()->setIsKinematic(true);
    fast->transform().translate(Vec3(0.1f, 0, 0), Space::World); // 0.1 units in one frame: fast
    w.step();
    ASSERT_GE(fast->speed(), 1.0f);
    ASSERT_LT(slow->speed(), 1.0f);
    r->onTriggerEnter(*fast->getComponent<Collider>());
    r->onTriggerEnter(*slow->getComponent<Collider>());
    ASSERT_EQ(r->transporter->partList.size(), 1u);
    EXPECT_EQ(r->transporter->partList[0].get(), &slow->transform());
}

namespace {
// A runner with its own board twenty units away, too far to touch by itself, so entering and
// leaving happen only when a test calls the handlers.
struct Unloading {
    lxtest::RunnerWorld w;
    Character* r;
    Code::WordArea* board;
    std::vector<Code::LetterBlock*> cubes;
    Unloading() {
        w.carrier("p");
        r = w.runner("p");
        GameObject* go = w.scene().createObject("Board");
        go->transform().setPosition(Vec3(0, 0, 20));
        // The object stays inactive until its collider, WordArea and playerName are in place, so
        // activation finds the board fully set up.
        go->setActive(false);
        go->addComponent<BoxCollider>()->setIsTrigger(true);
        board = go->addComponent<Code::WordArea>();
        board->playerName = "p";
        go->setActive(true);
        board->Setup("QQ"); // no slots: every cube goes to the pile, the round never completes
        w.step();
    }
    // Letters follow the order of stacking, starting from A on each call, and the cubes are
    // created two units apart.
    void load(int n) {
        for (int i = 0; i < n; ++i) {
            cubes.push_back(w.cube(std::string(1, char('A' + i)), {float(i) * 2 + 4, 0.5f, 0}));
            r->transporter->AddPart(&cubes.back()->transform());
        }
    }
    // Reads from bottom to top, so the last letter is the cube that leaves first.
    std::string stack() const {
        std::string s;
        for (auto& p : r->transporter->partList)
            s += p->gameObject().getComponent<Code::LetterBlock>()->letter;
        return s;
    }
};
} // namespace

TEST(Character, UnloadsFiveCubesAtItsBoardInHalfASecondTopFirstWhileStopped) {
    Unloading u;
    u.load(5);
    u.r->onTriggerEnter(*u.board->getComponent<Collider>());
    EXPECT_FALSE(inputOf(u.r));
    const char* expected[] = {"ABCDE", "ABCD", "ABC", "AB", "A", ""};
    double t0 = u.w.world().time().time;
    for (int k = 0; k <= 5; ++k) {
        // Each wait aims at a time counted from t0, so overshoot from whole frames doesn't add up.
        // The samples fall midway between two unloads: at 0.35 s, k is 3, three cubes have gone
        // and AB is left.
        u.w.advance(t0 + 0.1 * k + 0.05 - u.w.world().time().time);
        EXPECT_EQ(u.stack(), expected[k]) << "at " << 0.1 * k + 0.05 << " s";
        // Input returns only with the last cube, not between cubes.
        EXPECT_EQ(inputOf(u.r), k == 5);
    }
    EXPECT_EQ(u.board->failPoint, 5);
}

TEST(Character, EnteringItsBoardEmptyHandedOnlyStopsForAMomentAndOtherBoardsDoNothing) {
    Unloading u;
    Collider& area = *u.board->getComponent<Collider>();
    u.r->onTriggerEnter(area);
    EXPECT_TRUE(u.r->isUnloading()) << "entering starts an unloading";
    EXPECT_TRUE(inputOf(u.r)); // false and at once true again
    u.w.step(2);
    EXPECT_FALSE(u.r->isUnloading()) << "with nothing to unload it is over by the next frame";
    u.r->onTriggerExit(area);
    u.w.step(2);
    // Renaming the board makes it a stranger's without building a second one; the runner and its
    // area stay the same.
    u.board->playerName = "someone else";
    u.load(2);
    u.r->onTriggerEnter(area);
    u.w.advance(0.3);
    EXPECT_EQ(u.stack(), "AB");
    EXPECT_TRUE(inputOf(u.r));
    // The same board under the runner's own name takes the stack.
    u.r->onTriggerExit(area);
    u.board->playerName = "p";
    u.r->onTriggerEnter(area);
    u.w.advance(0.3);
    EXPECT_EQ(u.stack(), "");
}

TEST(Character, LeavingItsBoardWhileUnloadingKeepsThePaceOfOneCubeEveryTenthOfASecond) {
    Unloading u;
    u.load(4);
    u.r->onTriggerEnter(*u.board->getComponent<Collider>());
    // Leaving neither empties the stack at once nor cancels the unloading. Cubes go at about 0.1,
    // 0.2, 0.3 and 0.4 s, so one is gone at 0.15 s and all four by 0.45 s.
    u.r->onTriggerExit(*u.board->getComponent<Collider>());
    u.w.advance(0.15); // still one unloading: one cube so far
    EXPECT_EQ(u.stack(), "ABC");
    u.w.advance(0.3);
    EXPECT_EQ(u.stack(), "");
    u.w.step(2);
    EXPECT_TRUE(inputOf(u.r));
}

TEST(Character, DragsItsCarrierHalfWaySidewaysAndNineTenthsAlongZEachFrame) {
    lxtest::RunnerWorld w;
    Code::Transporter* t = w.carrier("p", 4, {0, 3, 0});
    Character* r = w.runner("p");
    EXPECT_EQ(t->transform().position(), Vec3(0, 0, 0)); // moved onto the runner when created
    t->transform().setPosition(Vec3(0, 3, 0));
    r->transform().setPosition(Vec3(4, 0, 10));
    // Called directly, so exactly one frame of drag applies: x goes half of the way from 0 to 4, z
    // nine tenths of the way from 0 to 10, and the height of 3 is kept although the runner is at
    // 0.
    r->onFrame();
    Vec3 c = t->transform().position();
    EXPECT_NEAR(c.x, 2, 1e-5f);
    EXPECT_NEAR(c.y, 3, 1e-5f);
    EXPECT_NEAR(c.z, 9, 1e-5f);
}
