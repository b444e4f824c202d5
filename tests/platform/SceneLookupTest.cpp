// Lookups by type keep their matches between changes: they must still see every change at once.
#include "tests/support/TestWorld.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using lx::Component;
using lx::GameObject;

// Not a Component, so a lookup by this type has to cross over from a component to an unrelated
// base, which Derived supplies.
struct Marker {
    virtual ~Marker() = default;
};
class Base : public Component {};
class Derived : public Base, public Marker {};

// What a lookup must return, walked afresh (checked between steps, when nothing half-destroyed is left).
template <class T> std::vector<T*> walk(const lx::Scene& s) {
    // The tests compare whole vectors, so order counts as well as content: roots in scene order,
    // then the visit order, then the components as they sit on an object.
    std::vector<T*> out;
    for (GameObject* r : s.roots())
        r->visit(false, [&](const GameObject& g) {
            for (auto& c : g.components())
                if (c->enabled())
                    if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
            return true;
        });
    return out;
}

// Looks up while being torn down, as game code does in its disable and destroy steps.
class LooksUpWhenLeaving : public Base {
  public:
    // Borrowed from the test and null unless it sets it; the vector must outlive the teardown that
    // fills it.
    std::vector<Base*>* seen = nullptr;
    void onDisable() override { check(); }
    void onDestroy() override { check(); }
    void check() {
        for (Base* b : gameObject().scene().findObjectsOfType<Base>()) {
            EXPECT_FALSE(b->gameObject().isDestroyed());
            EXPECT_TRUE(b->gameObject().activeInHierarchy());
            if (seen) seen->push_back(b);
        }
    }
};

// Applies 600 random changes from a fixed seed and compares the lookups with a fresh walk after
// each one. Because every step also looks up, the next change meets matches that were just
// gathered, which is when a stale list would show.
TEST(SceneLookup, SeesEveryChangeOfTheHierarchyAtOnce) {
    lxtest::TestWorld tw;
    lx::Scene& s = tw.scene();
    lx::random::seed(99);
    std::vector<lx::Ref<GameObject>> objs;
    auto pick = [&]() -> GameObject* {
        // Destroyed objects stay in objs as references that give null, so a few draws may miss.
        // After eight misses the result is null, which the cases below must allow for.
        for (int tries = 0; tries < 8 && !objs.empty(); ++tries)
            if (GameObject* g = objs[size_t(lx::random::range(0, int(objs.size())))].get()) return g;
        return nullptr;
    };
    for (int step = 0; step < 600; ++step) {
        GameObject* g = pick();
        // The upper bound is exclusive, as the index drawn in pick() needs, so this yields 0 to 8
        // and 8 alone reaches the default case.
        switch (lx::random::range(0, 9)) {
        case 0:
        case 1:
            objs.emplace_back(s.createObject("o", g && lx::random::range(0, 2) ? &g->transform() : nullptr));
            break;
        case 2:
            if (g) lx::random::range(0, 2) ? (void)g->addComponent<Base>() : (void)g->addComponent<Derived>();
            break;
        case 3:
            if (g && !g->components().empty()) g->components()[0]->setEnabled(!g->components()[0]->enabled());
            break;
        case 4:
            if (g) g->setActive(!g->activeSelf());
            break;
        case 5:
            if (g) {
                GameObject* p = pick();
                g->transform().setParent(p && p != g ? &p->transform() : nullptr,
                                         lx::random::range(0, 2) == 0);
            }
            break;
        case 6:
            if (g) s.destroyImmediate(g);
            break;
        case 7:
            if (g && !g->components().empty()) s.destroyImmediate(g->components().back().get());
            break;
        default:
            // destroy() is deferred, so the frame must run before the comparison; otherwise the
            // walk could meet objects that are on their way out.
            if (g) s.destroy(g);
            tw.step();
        }
        ASSERT_EQ(s.findObjectsOfType<Base>(), walk<Base>(s)) << "step " << step;
        ASSERT_EQ(s.findObjectsOfType<Marker>(), walk<Marker>(s)) << "step " << step;
        auto first = walk<Derived>(s);
        // The single lookup must agree with the front of the full list, or give null when the list
        // is empty.
        ASSERT_EQ(s.findObjectOfType<Derived>(), first.empty() ? nullptr : first.front()) << "step " << step;
    }
}

// Four children with two Base components apiece make 8, and the survivor makes 9. Destroying the
// root runs the children's leaving steps, whose lookups land in seen.
TEST(SceneLookup, DisableAndDestroyStepsNeverFindWhatIsGoing) {
    lxtest::TestWorld tw;
    lx::Scene& s = tw.scene();
    std::vector<Base*> seen;
    GameObject* root = s.createObject("root");
    for (int i = 0; i < 4; ++i) {
        GameObject* child = s.createObject("child", &root->transform());
        child->addComponent<LooksUpWhenLeaving>()->seen = &seen;
        child->addComponent<Base>();
    }
    GameObject* other = s.createObject("other");
    Base* survivor = other->addComponent<Base>();
    ASSERT_EQ(s.findObjectsOfType<Base>().size(), 9u);
    s.destroyImmediate(root);
    EXPECT_EQ(s.findObjectsOfType<Base>(), std::vector<Base*>{survivor});
    // Stops the test here if no leaving step looked anything up, since back() on an empty vector
    // is undefined.
    ASSERT_FALSE(seen.empty());
    // By the destroy steps only the survivor is left to find.
    EXPECT_EQ(seen.back(), survivor);
}

} // namespace
