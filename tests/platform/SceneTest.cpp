/*
 * Checks the order of lifecycle calls, lookups, fixed physics steps, transform poses, coroutines
 * and vector maths in a TestWorld that the tests step by hand. Counting components write
 * "tag:event" to whichever list a CallLog has published through gCalls, so a test can compare the
 * entire sequence at once. A CallLog is declared after the TestWorld and therefore goes first,
 * which keeps the world's own teardown from writing into a dead list.
 */
#include "tests/support/TestWorld.h"

#include "platform/core/Math.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

// Null whenever no CallLog is alive; note() then drops the call.
std::vector<std::string>* gCalls = nullptr;

// Counts every lifecycle call so the order can be checked exactly.
class Counting : public Component {
  public:
    // Set after addComponent() has returned, so a create call logged with its tag shows that the
    // create step came later than the attachment.
    std::string tag;
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override { note("start"); }
    void onFrame() override { note("frame"); }
    void onDestroy() override { note("destroy"); }
    void note(const char* what) {
        if (gCalls) gCalls->push_back(tag + ":" + what);
    }
};

class Plain : public Component {};

class Physics : public Component {
  public:
    int steps = 0;
    void onPhysicsStep() override { ++steps; }
};

// Keep one alive at a time: a second would take over gCalls, and its destructor would leave the
// first without a log.
struct CallLog {
    std::vector<std::string> calls;
    CallLog() { gCalls = &calls; }
    ~CallLog() { gCalls = nullptr; }
};

} // namespace

TEST(Scene, InstantiatingATemplateCreatesEverythingBeforeEnablingAnything) {
    lxtest::TestWorld tw;
    CallLog log;
    CodePrefab prefab("root", [](GameObject& root) {
        root.addComponent<Counting>()->tag = "a";
        GameObject* child = root.scene().createObject("child", &root.transform());
        child->addComponent<Counting>()->tag = "b";
    });
    // The builder assigns both tags before any step runs. The log then shows two passes over the
    // finished tree, create for all and enable for all, so an enable step can rely on its
    // neighbours having been created.
    tw.scene().instantiate(prefab);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a:create", "b:create", "a:enable", "b:enable"}));
    tw.step();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a:create", "b:create", "a:enable", "b:enable", "a:start",
                                                   "b:start", "a:frame", "b:frame"}));
}

TEST(Scene, CreationStepsRunInHierarchyOrderWhateverTheOrderOfAttachment) {
    lxtest::TestWorld tw;
    CallLog log;
    // Children get their components first, the second child before the first, the root last: the
    // way a builder that fills leaves first, or a template node that adds to a nested root, attaches.
    CodePrefab prefab("root", [](GameObject& root) {
        Scene& s = root.scene();
        GameObject* first = s.createObject("first", &root.transform());
        GameObject* second = s.createObject("second", &root.transform());
        GameObject* grandchild = s.createObject("grandchild", &first->transform());
        second->addComponent<Counting>()->tag = "second";
        grandchild->addComponent<Counting>()->tag = "grandchild";
        first->addComponent<Counting>()->tag = "first";
        root.addComponent<Counting>()->tag = "root1";
        root.addComponent<Counting>()->tag = "root2";
    });
    tw.scene().instantiate(prefab);
    // Parents come before children, and a child's whole subtree before its next sibling, hence
    // grandchild ahead of second. Components on one object keep their order of attachment, root1
    // before root2.
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"root1:create", "root2:create", "first:create", "grandchild:create",
                                        "second:create", "root1:enable", "root2:enable", "first:enable",
                                        "grandchild:enable", "second:enable"}));
}

TEST(Scene, DeactivationDisablesDescendantsAndDestroyRunsDisableThenDestroy) {
    lxtest::TestWorld tw;
    CallLog log;
    GameObject* root = tw.scene().createObject("root");
    root->addComponent<Counting>()->tag = "a";
    GameObject* child = tw.scene().createObject("child", &root->transform());
    child->addComponent<Counting>()->tag = "b";
    // Drops whatever attaching the components logged, so the next comparison holds the
    // deactivation calls alone.
    log.calls.clear();
    root->setActive(false);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a:disable", "b:disable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    log.calls.clear();
    root->setActive(true);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a:enable", "b:enable"}));
    log.calls.clear();
    // A Ref does not keep its object alive; it turns false once the object is gone, which is how
    // the test sees when the deferred destroy happens.
    Ref<GameObject> weak(child);
    tw.scene().destroy(root);
    EXPECT_TRUE(weak); // deferred to the end of the frame
    tw.step();
    EXPECT_FALSE(weak);
    // The doomed objects still get their start and frame calls, because destruction waits for the
    // end of that frame. The disable calls for the whole tree come before the first destroy call.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a:start", "b:start", "a:frame", "b:frame", "a:disable",
                                                   "b:disable", "a:destroy", "b:destroy"}));
    EXPECT_EQ(tw.scene().objectCount(), 0u);
}

TEST(Scene, FindReturnsActiveComponentsInHierarchyOrder) {
    lxtest::TestWorld tw;
    GameObject* a = tw.scene().createObject("a");
    GameObject* a1 = tw.scene().createObject("a1", &a->transform());
    GameObject* b = tw.scene().createObject("b");
    // Attached in the order a1, b, a, so results in hierarchy order cannot come from the order of
    // attachment.
    auto* pa1 = a1->addComponent<Plain>();
    auto* pb = b->addComponent<Plain>();
    auto* pa = a->addComponent<Plain>();
    EXPECT_EQ(tw.scene().findObjectOfType<Plain>(), pa);
    EXPECT_EQ(tw.scene().findObjectsOfType<Plain>(), (std::vector<Plain*>{pa, pa1, pb}));
    // Hides a1 as well, though its own flag is untouched, so the first active match becomes the
    // one on b.
    a->setActive(false);
    EXPECT_EQ(tw.scene().findObjectOfType<Plain>(), pb);
    EXPECT_EQ(tw.scene().findObjectOfType<Plain>(true), pa);
    // Now a's branch is inactive and b's component is disabled, so nothing is left and the lookup
    // gives null.
    pb->setEnabled(false);
    EXPECT_EQ(tw.scene().findObjectOfType<Plain>(), nullptr);
}

TEST(Scene, OnlyOverridersAreSteppedAndPhysicsRunsOnFixedScaledTime) {
    lxtest::TestWorld tw;
    GameObject* g = tw.scene().createObject("g");
    auto* p = g->addComponent<Physics>();
    tw.step(1, 0.0f); // its first-active step comes before any physics step
    EXPECT_EQ(p->steps, 0);
    tw.step(1, 0.1f); // five fixed steps of 0.02 s
    EXPECT_EQ(p->steps, 5);
    tw.world().time().timeScale = 0;
    // Ten frames pass, but a time scale of 0 gives them no game time, so the count stays at 5.
    tw.step(10, 0.1f);
    EXPECT_EQ(p->steps, 5);
    tw.world().time().timeScale = 0.5f;
    // 0.08 s at half speed is 0.04 s of game time, two fixed steps of 0.02 s, and 5 + 2 = 7.
    tw.step(1, 0.08f);
    EXPECT_EQ(p->steps, 7);
}

TEST(Transform, ParentingKeepsOrReplacesTheWorldPose) {
    lxtest::TestWorld tw;
    GameObject* parent = tw.scene().createObject("p");
    parent->transform().setPosition({1, 2, 3});
    parent->transform().setLocalEulerAngles({0, 90, 0});
    GameObject* child = tw.scene().createObject("c");
    child->transform().setPosition({1, 2, 4});
    // Passing true keeps the world pose. The child lies (0, 0, 1) from the parent in world axes,
    // and under a 90° yaw that direction is the parent's local -X, hence the local position (-1,
    // 0, 0).
    child->transform().setParent(&parent->transform(), true);
    EXPECT_NEAR(glm::distance(child->transform().position(), Vec3(1, 2, 4)), 0, 1e-5);
    EXPECT_NEAR(glm::distance(child->transform().localPosition(), Vec3(-1, 0, 0)), 0, 1e-5)
        << "rotated 90° about Y";
    // Passing false keeps the local pose instead, so (-1, 0, 0) is now read as a world position
    // and the child moves.
    child->transform().setParent(nullptr, false);
    EXPECT_NEAR(glm::distance(child->transform().position(), Vec3(-1, 0, 0)), 0, 1e-5);
    // forward of a 90° yaw is +X
    EXPECT_NEAR(glm::distance(parent->transform().forward(), Vec3(1, 0, 0)), 0, 1e-5);
    Vec3 e = parent->transform().localEulerAngles();
    EXPECT_NEAR(e.y, 90, 1e-3);
    // The move is along the parent's own axes: its +Z points to world +X, so (1, 2, 3) becomes (2,
    // 2, 3).
    parent->transform().translate({0, 0, 1});
    EXPECT_NEAR(glm::distance(parent->transform().position(), Vec3(2, 2, 3)), 0, 1e-5);
}

// The drawn matrix is kept between asks, and a snap or a drawn offset moves no pose: both must
// still show at the next ask, and so must the next step's fraction.
TEST(Transform, TheDrawnPoseShowsEachSnapOffsetAndFractionAtOnce) {
    lxtest::TestWorld tw;
    GameObject* parent = tw.scene().createObject("p");
    GameObject* child = tw.scene().createObject("c", &parent->transform());
    child->transform().setLocalPosition({0, 0, 1});
    Transform& t = parent->transform();
    Transform::beginPhysicsStep();
    // Identifies this step, so that setDrawnStep() can later ask for a fraction of the move made
    // inside it.
    const uint64_t step = Transform::physicsStepSerial();
    t.setPosition({2, 0, 0});
    Transform::endPhysicsStep();
    auto drawn = [&] { return child->transform().drawnPosition(); };
    // The parent goes from x = 0 to x = 2 within the step, so half of it draws x = 1 and a quarter
    // x = 0.5. The child adds its local z of 1, which shows that the blend reaches children.
    Transform::setDrawnStep(step, 0.5f);
    EXPECT_NEAR(glm::distance(drawn(), Vec3(1, 0, 1)), 0, 1e-5) << "halfway through the step";
    Transform::setDrawnStep(step, 0.25f);
    EXPECT_NEAR(glm::distance(drawn(), Vec3(0.5f, 0, 1)), 0, 1e-5) << "a quarter of the way";
    t.snapDrawnPose();
    EXPECT_NEAR(glm::distance(drawn(), Vec3(2, 0, 1)), 0, 1e-5) << "snapped: drawn where it is";
    t.setDrawnOffset({0, 1, 0});
    EXPECT_NEAR(glm::distance(drawn(), Vec3(2, 1, 1)), 0, 1e-5) << "drawn moved up";
    // The drawn step and fraction are static, shared by all transforms, so this test's values must
    // not carry over to later tests.
    Transform::setDrawnStep(0, 1);
}

namespace {
// Leaves a mark after each kind of wait, so the test can tell from the list how far the coroutine
// has come.
class Seq : public Component {
  public:
    std::vector<std::string> marks;
    Co run() {
        marks.push_back("begin");
        co_await nextFrame();
        marks.push_back("frame");
        co_await waitSeconds(0.5);
        marks.push_back("half");
        co_await child();
        marks.push_back("end");
    }
    Co child() {
        co_await waitSeconds(0.25);
        marks.push_back("child");
    }
};
} // namespace

TEST(Coroutine, WaitsOnScaledTimeNestAndEndWithTheirHost) {
    lxtest::TestWorld tw;
    GameObject* g = tw.scene().createObject("g");
    auto* s = g->addComponent<Seq>();
    s->startCoroutine(s->run());
    // startCoroutine() runs the body at once up to its first wait, before any frame.
    EXPECT_EQ(s->marks, (std::vector<std::string>{"begin"}));
    tw.step(1, 0.1f);
    EXPECT_EQ(s->marks.size(), 2u);
    // The 0.5 s wait began in the frame before. Four frames of 0.1 s give 0.4 s, too little; the
    // fifth completes it.
    tw.step(4, 0.1f);
    EXPECT_EQ(s->marks.size(), 2u);
    tw.step(1, 0.1f);
    EXPECT_EQ(s->marks.back(), "half");
    // The nested coroutine began its 0.25 s wait right after "half", so three frames (0.3 s) cover
    // it. Its caller resumes in time for "end" to follow "child".
    tw.step(3, 0.1f);
    EXPECT_EQ(s->marks, (std::vector<std::string>{"begin", "frame", "half", "child", "end"}));
    EXPECT_EQ(tw.world().coroutines().count(), 0u);

    s->marks.clear();
    s->startCoroutine(s->run());
    // Deactivating the host drops its coroutine for good: after reactivation, a full second of
    // frames adds no mark.
    g->setActive(false);
    EXPECT_EQ(tw.world().coroutines().count(), 0u);
    g->setActive(true);
    tw.step(10, 0.1f);
    EXPECT_EQ(s->marks, (std::vector<std::string>{"begin"}));
}

TEST(Math, NormaliseToZeroBelowTheThreshold) {
    // A length of 0.000001 is too short to give a direction, so the result is a zero vector.
    // Callers cannot count on unit length for tiny input.
    EXPECT_EQ(normalized(Vec3(0.000001f, 0, 0)), Vec3(0));
    EXPECT_NEAR(glm::length(normalized(Vec3(3, 4, 0))), 1, 1e-6);
    Quat q = fromEuler({30, 60, 10});
    Vec3 e = toEuler(q);
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 60, 1e-3);
    EXPECT_NEAR(e.z, 10, 1e-3);
}
