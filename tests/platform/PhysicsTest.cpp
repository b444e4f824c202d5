/*
 * Runs whole scenes through the physics system and checks falling, trigger and contact notices,
 * sphere queries, reparenting, and the forces of Bomb and Magnet. Scenes are built with staticBox,
 * body or content prefabs and advanced in steps of kStep. Recorder components append what they
 * hear to the list that gJournal points at, which a Journal on the test's stack supplies while it
 * lives. Most notice tests compare the exact order of those lines, so the order in which objects
 * are created matters.
 */
#include "tests/support/TestWorld.h"

#include "platform/content/Content.h"
#include "platform/core/Layers.h"
#include "platform/physics/Physics.h"
#include "utils/Bomb.h"
#include "utils/Magnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lx;

namespace {

// Fifty steps make one second, so a speed of 5 covers 0.1 per step.
constexpr float kStep = 0.02f; // one physics step per test frame

std::vector<std::string>* gJournal = nullptr;

// Writes every notice as "<receiver> <what> <other>".
class Recorder : public Component {
  public:
    std::vector<Contact> contacts;
    // Where this object stood at each enter, so that a test can check when the overlap was noticed
    // and not just that it was.
    std::vector<float> enterX;
    void onTriggerEnter(Collider& other) override {
        enterX.push_back(transform().position().x);
        note("enter", other);
    }
    void onTriggerExit(Collider& other) override { note("exit", other); }
    void onContact(const Contact& c) override {
        contacts.push_back(c);
        note("contact", *c.collider);
    }
    // Writes nothing while no Journal exists, so notices from steps run before one is created stay
    // out of the comparison.
    void note(const char* what, Collider& other) {
        if (gJournal) gJournal->push_back(name() + " " + what + " " + other.name());
    }
};

// Moves its transform by hand every physics step, as game code moves kinematic bodies.
class Mover : public Component {
  public:
    Vec3 velocity{0};
    void onPhysicsStep() override {
        transform().setPosition(transform().position() + velocity * time().deltaTime);
    }
};

// Points gJournal at its own lines for as long as it lives. Keep one at a time: a second would
// take over the pointer, and its destructor would leave it null for the first.
struct Journal {
    std::vector<std::string> lines;
    Journal() { gJournal = &lines; }
    ~Journal() { gJournal = nullptr; }
};

// Adds no Rigidbody, so the collider is static unless the object is later put under a parent that
// has one.
GameObject* staticBox(Scene& s, const char* name, Vec3 pos, Vec3 size, bool trigger = false) {
    GameObject* go = s.createObject(name);
    go->transform().setPosition(pos);
    auto* box = go->addComponent<BoxCollider>();
    box->setSize(size);
    box->setIsTrigger(trigger);
    return go;
}

// Gravity is off, so a body moves only when a test moves or pushes it. The box is left solid, so
// it reports contacts with other solid colliders and enters with triggers.
GameObject* body(Scene& s, const char* name, Vec3 pos, bool kinematic, Vec3 size = Vec3(1), float mass = 1) {
    GameObject* go = s.createObject(name);
    go->transform().setPosition(pos);
    auto* rb = go->addComponent<Rigidbody>();
    rb->setIsKinematic(kinematic);
    rb->setUseGravity(false);
    rb->setMass(mass);
    go->addComponent<BoxCollider>()->setSize(size);
    return go;
}

// The path must name a prefab that loads, because the result is dereferenced at once. The
// quaternion takes w first, so this one means no rotation.
GameObject* instantiate(lxtest::TestWorld& tw, const char* path, Vec3 pos) {
    return tw.scene().instantiate(*Content::get().loadPrefab(path), pos, Quat(1, 0, 0, 0));
}

std::vector<std::string> names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs)
        out.push_back(c->name());
    return out;
}

} // namespace

TEST(Physics, DynamicCubeFromContentFallsAndRestsOnTheGround) {
    lxtest::TestWorld tw;
    instantiate(tw, "templates/test/Ground", Vec3(0, -0.5f, 0));
    GameObject* cube = instantiate(tw, "templates/test/Cube", Vec3(0, 3, 0));
    EXPECT_EQ(PhysicsSystem::get().gravity(), Vec3(0, -9.81f, 0));
    tw.step(10, kStep);
    EXPECT_LT(cube->transform().position().y, 3.0f);
    // The steps now add up to 3 seconds. A drop of 2.5 metres takes about 0.71 seconds at 9.81,
    // which leaves ample time to come to rest.
    tw.step(140, kStep);
    EXPECT_NEAR(cube->transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(cube->getComponent<Rigidbody>()->velocity().y, 0.0f, 0.05f);
}

TEST(Physics, KinematicTriggerCrossingAStaticTriggerAndARestingCubeEntersAndExitsEachInTurn) {
    lxtest::TestWorld tw;
    instantiate(tw, "templates/test/Ground", Vec3(0, -0.5f, 0));
    GameObject* cube = instantiate(tw, "templates/test/Cube", Vec3(7, 0.5f, 0));
    cube->addComponent<Recorder>();
    tw.step(50, kStep); // let the cube settle
    GameObject* gate = staticBox(tw.scene(), "Gate", Vec3(2, 1, 0), Vec3(1, 2, 1), true);
    gate->addComponent<Recorder>();
    GameObject* runner = tw.scene().createObject("Runner");
    runner->transform().setPosition(Vec3(-3, 1, 0));
    runner->addComponent<Rigidbody>()->setIsKinematic(true);
    runner->addComponent<BoxCollider>()->setIsTrigger(true);
    auto* rec = runner->addComponent<Recorder>();
    runner->addComponent<Mover>()->velocity = Vec3(5, 0, 0);

    // Created after the settling steps, so the cube's contact with the ground is not in the
    // journal.
    Journal j;
    // 150 steps of 0.1 carry the runner from x = -3 to x = 12, past both the gate at 2 and the
    // cube at 7.
    tw.step(150, kStep);
    // Within a pair the collider created first hears first: the cube and the gate are both older
    // than the runner.
    std::vector<std::string> expected{"Gate enter Runner", "Runner enter Gate", "Gate exit Runner",
                                      "Runner exit Gate",  "Cube enter Runner", "Runner enter Cube",
                                      "Cube exit Runner",  "Runner exit Cube"};
    EXPECT_EQ(j.lines, expected);
    // The faces meet when the runner's centre is one metre before each centre.
    ASSERT_EQ(rec->enterX.size(), 2u);
    // The tolerance is just over one step's travel of 0.1, because an overlap is noticed only when
    // a step runs.
    EXPECT_NEAR(rec->enterX[0], 1.0f, 0.11f);
    EXPECT_NEAR(rec->enterX[1], 6.0f, 0.11f);
    // A trigger pushes nothing.
    EXPECT_NEAR(cube->transform().position().x, 7.0f, 0.01f);
}

TEST(Physics, TwoMovingKinematicBodiesReportOneContactEachWithTheirOwnView) {
    lxtest::TestWorld tw;
    GameObject* a = body(tw.scene(), "A", Vec3(-2, 1, 0), true);
    GameObject* b = body(tw.scene(), "B", Vec3(2, 1, 0), true);
    auto* ra = a->addComponent<Recorder>();
    auto* rb = b->addComponent<Recorder>();
    a->addComponent<Mover>()->velocity = Vec3(5, 0, 0);
    b->addComponent<Mover>()->velocity = Vec3(-5, 0, 0);
    Journal j;
    // The gap of 3 between the faces closes at 0.2 per step, so they meet after about 15 steps.
    // They then overlap for several more, yet each side hears of one contact only, and parting
    // sends no notice.
    tw.step(60, kStep); // they meet, pass through each other and part
    EXPECT_EQ(j.lines, (std::vector<std::string>{"A contact B", "B contact A"}));
    ASSERT_EQ(ra->contacts.size(), 1u);
    ASSERT_EQ(rb->contacts.size(), 1u);
    const Contact& ca = ra->contacts[0];
    EXPECT_EQ(ca.gameObject, b);
    EXPECT_EQ(ca.rigidbody, b->getComponent<Rigidbody>());
    EXPECT_NEAR(ca.normal.x, -1.0f, 1e-3f); // from B towards A
    // This is the receiver's velocity minus the other's: 5 - (-5) = 10 for A, and the opposite
    // sign for B.
    EXPECT_NEAR(ca.relativeVelocity.x, 10.0f, 0.01f);
    EXPECT_NEAR(ca.point.x, 0.0f, 0.2f);
    EXPECT_NEAR(rb->contacts[0].normal.x, 1.0f, 1e-3f);
    EXPECT_NEAR(rb->contacts[0].relativeVelocity.x, -10.0f, 0.01f);
}

TEST(Physics, PairsEndWithAnExitWhenAColliderIsDisabledDeactivatedOrDestroyed) {
    lxtest::TestWorld tw;
    GameObject* zone = staticBox(tw.scene(), "Zone", Vec3(0), Vec3(10, 2, 10), true);
    zone->addComponent<Recorder>();
    GameObject* k1 = body(tw.scene(), "K1", Vec3(-3, 0, 0), true);
    GameObject* k2 = body(tw.scene(), "K2", Vec3(0, 0, 0), true);
    GameObject* k3 = body(tw.scene(), "K3", Vec3(3, 0, 0), true);
    for (GameObject* k : {k1, k2, k3})
        k->addComponent<Recorder>();
    Journal j;
    tw.step(1, kStep);
    // The zone spans x from -5 to 5, so all three bodies are inside it at the first step. Both
    // sides of one pair are told before the next pair begins.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"Zone enter K1", "K1 enter Zone", "Zone enter K2",
                                                 "K2 enter Zone", "Zone enter K3", "K3 enter Zone"}));
    j.lines.clear();

    k1->getComponent<BoxCollider>()->setEnabled(false); // at once, both sides still listen
    EXPECT_EQ(j.lines, (std::vector<std::string>{"Zone exit K1", "K1 exit Zone"}));
    j.lines.clear();
    k2->setActive(false); // K2's own components are off already
    EXPECT_EQ(j.lines, (std::vector<std::string>{"Zone exit K2"}));
    j.lines.clear();
    tw.scene().destroy(k3);
    tw.step(1, kStep); // destroyed at the end of the frame
    EXPECT_EQ(j.lines, (std::vector<std::string>{"Zone exit K3"}));
    j.lines.clear();
    // The overlap pairs have ended, so further steps must not repeat an exit.
    tw.step(5, kStep);
    EXPECT_TRUE(j.lines.empty());

    k2->setActive(true);
    tw.step(1, kStep);
    // K2 never moved, but its old pair ended when it was switched off, so coming back counts as a
    // new enter.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"Zone enter K2", "K2 enter Zone"}));
}

// Turns another collider off when it hears of an enter.
class Disabler : public Component {
  public:
    Collider* target = nullptr;
    void onTriggerEnter(Collider&) override {
        if (target) target->setEnabled(false);
    }
};

TEST(Physics, AColliderTurnedOffByAnEarlierNoticeOfTheSameStepHearsNothingOfItsOwnPair) {
    lxtest::TestWorld tw;
    GameObject* zone = staticBox(tw.scene(), "Zone", Vec3(0), Vec3(10, 2, 10), true);
    zone->addComponent<Recorder>();
    GameObject* k1 = body(tw.scene(), "K1", Vec3(-3, 0, 0), true);
    GameObject* k2 = body(tw.scene(), "K2", Vec3(0, 0, 0), true);
    GameObject* k3 = body(tw.scene(), "K3", Vec3(3, 0, 0), true);
    for (GameObject* k : {k1, k2, k3})
        k->addComponent<Recorder>();
    // The Disabler sits on K1, whose pair with the zone comes first. It therefore runs while the
    // enter for K2 from the same step is still waiting for its turn.
    k1->addComponent<Disabler>()->target = k2->getComponent<BoxCollider>();
    Journal j;
    tw.step(1, kStep);
    // K2's enter was due after K1's; by its turn K2 had left, so neither side hears of it, and no
    // exit follows for an enter never heard. Later pairs still go.
    EXPECT_EQ(j.lines,
              (std::vector<std::string>{"Zone enter K1", "K1 enter Zone", "Zone enter K3", "K3 enter Zone"}));
    j.lines.clear();
    tw.step(5, kStep);
    EXPECT_TRUE(j.lines.empty());
}

TEST(Physics, SphereQueryKeepsTouchingCollidersOnTheMaskedLayersInCreationOrder) {
    lxtest::TestWorld tw;
    int character = layers::fromName("Character");
    ASSERT_GE(character, 0);
    GameObject* near = tw.scene().createObject("Near");
    near->transform().setPosition(Vec3(1, 0, 0));
    near->addComponent<SphereCollider>();
    staticBox(tw.scene(), "Hero", Vec3(-1, 0, 0), Vec3(1))->setLayer(character);
    staticBox(tw.scene(), "Far", Vec3(5, 0, 0), Vec3(1))->setLayer(character);
    staticBox(tw.scene(), "Miss", Vec3(0, 2.51f, 0), Vec3(1)); // 1 cm beyond the sphere
    staticBox(tw.scene(), "Sensor", Vec3(0, 0, -1.5f), Vec3(1), true);
    body(tw.scene(), "Body", Vec3(0, -1, 0), false)->setLayer(character);

    auto& physics = PhysicsSystem::get();
    // Far begins at x = 4.5 and is out of reach of the radius of 2. Sensor is a trigger and is
    // still found. Near comes first because it was created first, not because of its distance.
    EXPECT_EQ(names(physics::overlapSphere(Vec3(0), 2)),
              (std::vector<std::string>{"Near", "Hero", "Sensor", "Body"}));
    // Far is on this layer too, so both the mask and the distance have to match.
    EXPECT_EQ(names(physics::overlapSphere(Vec3(0), 2, layers::mask({"Character"}))),
              (std::vector<std::string>{"Hero", "Body"}));
    // A mask of 0 selects no layer, and a negative radius finds nothing.
    EXPECT_TRUE(physics.overlapSphere(Vec3(0), 2, 0).empty());
    EXPECT_TRUE(physics.overlapSphere(Vec3(0), -1).empty());
}

TEST(Physics, AColliderReparentedUnderABodyMovesWithItAndStaysWhereLeftWhenTakenOff) {
    lxtest::TestWorld tw;
    GameObject* carrier = body(tw.scene(), "Carrier", Vec3(0), true);
    GameObject* plank = staticBox(tw.scene(), "Plank", Vec3(0, 2, 0), Vec3(1, 0.2f, 1));
    tw.step(1, kStep);
    plank->transform().setParent(&carrier->transform());
    // The collider belongs to the new body as soon as the parent changes, with no step in between.
    EXPECT_EQ(plank->getComponent<BoxCollider>()->attachedRigidbody(), carrier->getComponent<Rigidbody>());
    carrier->transform().setPosition(Vec3(10, 0, 0));
    tw.step(1, kStep);
    // The small sphere reaches down to y = 1.7, well clear of the carrier's top at 0.5, so only
    // the plank can be found.
    EXPECT_EQ(names(physics::overlapSphere(Vec3(10, 2, 0), 0.3f)), (std::vector<std::string>{"Plank"}));
    EXPECT_TRUE(physics::overlapSphere(Vec3(0, 2, 0), 0.3f).empty());

    plank->transform().setParent(nullptr);
    // The carrier moves on after the plank is taken off. The plank must still be found at x = 10,
    // the place it had when it was released.
    carrier->transform().setPosition(Vec3(20, 0, 0));
    tw.step(1, kStep);
    EXPECT_EQ(plank->getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    EXPECT_EQ(names(physics::overlapSphere(Vec3(10, 2, 0), 0.3f)), (std::vector<std::string>{"Plank"}));
}

TEST(Physics, ExplosionPushesBodiesOutwardWithFalloffAndIgnoresBodiesOnAParent) {
    lxtest::TestWorld tw;
    GameObject* east = body(tw.scene(), "East", Vec3(2, 0, 0), false);
    GameObject* west = body(tw.scene(), "West", Vec3(-2, 0, 0), false, Vec3(1), 4);
    GameObject* north = body(tw.scene(), "North", Vec3(0, 0, 2), false);
    GameObject* out = body(tw.scene(), "Out", Vec3(10, 0, 0), false);
    GameObject* parent = tw.scene().createObject("Parent");
    parent->transform().setPosition(Vec3(0, 8, 0));
    parent->addComponent<Rigidbody>()->setUseGravity(false);
    // Passing false keeps the local offset, so the child lands at y = 8 - 3 = 5 with its lower
    // face at 4.5. That is within the blast radius of 5, so it is left out because its body sits
    // on the parent, not because of distance.
    staticBox(tw.scene(), "Child", Vec3(0, -3, 0), Vec3(1))
        ->transform()
        .setParent(&parent->transform(), false);

    Code::Utils::Bomb bomb;
    // The null entry shows that Explode replaces the list's contents instead of adding to them.
    std::vector<Rigidbody*> bodies{nullptr};
    bomb.Explode(Vec3(0), 5, 10, 0, bodies);
    EXPECT_EQ(bodies,
              (std::vector<Rigidbody*>{east->getComponent<Rigidbody>(), west->getComponent<Rigidbody>(),
                                       north->getComponent<Rigidbody>()}));
    // An impulse: full strength at the centre, none at the edge; mass 4 moves a quarter as fast.
    EXPECT_NEAR(east->getComponent<Rigidbody>()->velocity().x, 6.0f, 1e-4f);
    // The falloff uses the distance to the body's centre, here 2 of 5: 10 * (1 - 2 / 5) = 6, and 6
    // / 4 = 1.5 for this mass.
    EXPECT_NEAR(west->getComponent<Rigidbody>()->velocity().x, -1.5f, 1e-4f);
    EXPECT_NEAR(north->getComponent<Rigidbody>()->velocity().z, 6.0f, 1e-4f);
    tw.step(5, kStep);
    // Five steps are 0.1 seconds, so East travels about 0.6 and West about 0.15.
    EXPECT_GT(east->transform().position().x, 2.5f);
    EXPECT_LT(west->transform().position().x, -2.1f);
    EXPECT_EQ(out->transform().position(), Vec3(10, 0, 0));
    EXPECT_EQ(parent->getComponent<Rigidbody>()->velocity(), Vec3(0));

    // An upward lift tips the push up; a layer mask that matches nobody pushes nobody.
    bomb.Explode(north->transform().position(), 5, 10, 1, bodies);
    EXPECT_GT(north->getComponent<Rigidbody>()->velocity().y, 0.0f);
    // A radius of 50 reaches every body, so only the mask can empty the list.
    bomb.Explode(Vec3(0), 50, 10, 0, layers::mask({"Character"}), bodies);
    EXPECT_TRUE(bodies.empty());
}

TEST(Physics, MagnetPullsTowardsItsCentreInProportionToDistance) {
    lxtest::TestWorld tw;
    GameObject* three = body(tw.scene(), "Three", Vec3(3, 0, 0), false);
    GameObject* one = body(tw.scene(), "One", Vec3(0, 0, 1), false);
    // This body sits exactly on the point of pull, where the distance and therefore the force are
    // zero.
    GameObject* centre = body(tw.scene(), "Centre", Vec3(0), false, Vec3(0.2f));
    GameObject* twin = body(tw.scene(), "Twin", Vec3(0, 2, 0), false);
    twin->addComponent<SphereCollider>()->setRadius(0.6f); // two colliders on one body

    Magnet magnet; // continuous force by default: 30 N on 1 kg for one 0.02 s step
    std::vector<Rigidbody*> bodies;
    magnet.Grab(Vec3(0), 4, 10, bodies);
    auto* twinBody = twin->getComponent<Rigidbody>();
    // The list has one entry per collider found, not per body, so Twin appears twice. Code that
    // counts bodies from it must allow for repeats.
    EXPECT_EQ(bodies,
              (std::vector<Rigidbody*>{three->getComponent<Rigidbody>(), one->getComponent<Rigidbody>(),
                                       centre->getComponent<Rigidbody>(), twinBody, twinBody}));
    tw.step(1, kStep);
    // The change in speed is distance * 10 * 0.02 for a mass of 1: 0.6 at distance 3 and 0.2 at
    // distance 1. A continuous force needs the step above before it shows.
    EXPECT_NEAR(three->getComponent<Rigidbody>()->velocity().x, -0.6f, 1e-4f);
    EXPECT_NEAR(one->getComponent<Rigidbody>()->velocity().z, -0.2f, 1e-4f);
    EXPECT_EQ(centre->getComponent<Rigidbody>()->velocity(), Vec3(0));
    EXPECT_NEAR(twinBody->velocity().y, -2 * 2 * 10 * kStep, 1e-4f); // pulled once per collider

    magnet.forceMode = ForceMode::VelocityChange;
    std::vector<Rigidbody*> none{nullptr};
    magnet.Grab(Vec3(100, 0, 0), 1, 10, none);
    EXPECT_TRUE(none.empty());
    // The centre lies 1 metre to the left of Three, so its velocity changes by 1 * 10 at once,
    // without a step or a time factor, on top of the -0.6 it already had.
    magnet.Grab(three->getComponent<Rigidbody>()->position() + Vec3(-1, 0, 0), 1.5f, 10,
                layers::mask({"Default"}));
    EXPECT_NEAR(three->getComponent<Rigidbody>()->velocity().x, -0.6f - 10.0f, 1e-3f);
}

TEST(Physics, AColliderOnAChildOfABodyReportsToTheChildAndToTheBodysObject) {
    lxtest::TestWorld tw;
    GameObject* zone = staticBox(tw.scene(), "Zone", Vec3(0), Vec3(2), true);
    zone->addComponent<Recorder>();
    GameObject* runner = tw.scene().createObject("Runner");
    runner->transform().setPosition(Vec3(-5, 0, 0));
    runner->addComponent<Rigidbody>()->setIsKinematic(true);
    runner->addComponent<Recorder>();
    GameObject* hand = tw.scene().createObject("Hand", &runner->transform());
    // The hand starts at x = -5 + 2 = -3 and reaches to -2.75, short of the zone's face at -1.
    // After the runner moves to -2.5, the hand is at -0.5, well inside.
    hand->transform().setLocalPosition(Vec3(2, 0, 0));
    hand->addComponent<SphereCollider>()->setRadius(0.25f);
    hand->addComponent<Recorder>();
    Journal j;
    tw.step(1, kStep);
    EXPECT_TRUE(j.lines.empty());
    runner->transform().setPosition(Vec3(-2.5f, 0, 0)); // the hand reaches into the zone
    tw.step(1, kStep);
    // The zone hears once and is given the hand's collider. On the other side the object with the
    // collider hears first, then the one with the body, though the runner has no collider of its
    // own.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"Zone enter Hand", "Hand enter Zone", "Runner enter Zone"}));
}

TEST(Physics, ACubeMadeKinematicAndParentedRidesAlongThenFallsWhenMadeDynamicAgain) {
    lxtest::TestWorld tw;
    instantiate(tw, "templates/test/Ground", Vec3(0, -0.5f, 0));
    GameObject* cube = instantiate(tw, "templates/test/Cube", Vec3(0, 0.5f, 0));
    GameObject* carrier = tw.scene().createObject("Carrier");
    tw.step(5, kStep);
    auto* rb = cube->getComponent<Rigidbody>();
    // While kinematic the cube follows its parent and does not fall, which is why its height stays
    // at 3 during the ride.
    rb->setIsKinematic(true);
    cube->transform().setParent(&carrier->transform());
    cube->transform().setLocalPosition(Vec3(0, 3, 0));
    // Ten moves of 0.5 end at x = 5. Each takes one step of 0.02 seconds, so the measured speed is
    // 0.5 / 0.02 = 25.
    for (int i = 0; i < 10; ++i) {
        carrier->transform().setPosition(carrier->transform().position() + Vec3(0.5f, 0, 0));
        tw.step(1, kStep);
    }
    EXPECT_NEAR(rb->position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(rb->position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 25.0f, 0.01f); // measured from its moves
    // Taking the parent away leaves the cube where it is in the world, at (5, 3), and that is
    // where the fall starts.
    cube->transform().setParent(nullptr);
    rb->setIsKinematic(false);
    tw.step(100, kStep);
    EXPECT_NEAR(cube->transform().position().y, 0.5f, 0.05f);
    // The speed of 25 measured during the ride is not carried into the dynamic body, or the cube
    // would land far from x = 5.
    EXPECT_NEAR(cube->transform().position().x, 5.0f, 0.05f);
}
