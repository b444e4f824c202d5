#include "platform/physics/PairTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lx::physics::PairTracker;

namespace {

// Colliders known by serial; each one's handle is its slot here.
int sides[10];
const void* h(uint64_t serial) {
    return &sides[serial];
}

PairTracker::Touch touch(uint64_t a, uint64_t b, bool trigger, bool touching = true) {
    return {a, b, h(a), h(b), trigger, touching, static_cast<size_t>(a * 10 + b)};
}

std::string text(const std::vector<PairTracker::Notice>& ns) {
    std::string out;
    for (const auto& n : ns) {
        const char* kind = n.kind == PairTracker::Kind::Enter  ? "enter"
                           : n.kind == PairTracker::Kind::Exit ? "exit"
                                                               : "contact";
        if (!out.empty()) out += ", ";
        out += std::string(kind) + " " + std::to_string(n.a) + "-" + std::to_string(n.b);
        if (n.ha != h(n.a) || n.hb != h(n.b)) out += " (wrong handles)";
    }
    return out;
}

// One step; every notice is heard at its turn, as the physics world does when nothing leaves.
std::string step(PairTracker& t, std::vector<PairTracker::Touch> touches) {
    std::vector<PairTracker::Notice> out;
    t.step(touches, out);
    for (const auto& n : out)
        EXPECT_TRUE(t.claim(n.kind, n.a, n.b)) << text({n});
    return text(out);
}

} // namespace

TEST(PairTracker, PairsBeginOnTouchingLastWhileTheyHavePointsAndOnlyTriggersExit) {
    PairTracker t;
    // Points that do not touch yet begin nothing.
    EXPECT_EQ(step(t, {touch(1, 2, true, false), touch(3, 4, false, false)}), "");
    EXPECT_EQ(step(t, {touch(1, 2, true), touch(3, 4, false)}), "enter 1-2, contact 3-4");
    // Parting a little keeps the pairs while the points remain: no second enter or contact.
    EXPECT_EQ(step(t, {touch(1, 2, true, false), touch(3, 4, false, false)}), "");
    EXPECT_EQ(step(t, {touch(1, 2, true), touch(3, 4, false)}), "");
    EXPECT_EQ(t.triggerPairs(), 1u);
    EXPECT_EQ(t.contactPairs(), 1u);
    EXPECT_EQ(step(t, {}), "exit 1-2");
    EXPECT_EQ(step(t, {touch(3, 4, false)}), "contact 3-4");
}

TEST(PairTracker, NoticesComeAsTriggerExitsThenEntersThenContactsEachInPairOrder) {
    PairTracker t;
    EXPECT_EQ(step(t, {touch(1, 5, true), touch(2, 3, true)}), "enter 1-5, enter 2-3");
    EXPECT_EQ(step(t, {touch(1, 2, false), touch(1, 3, true), touch(1, 4, true), touch(2, 4, false),
                       touch(3, 4, false)}),
              "exit 1-5, exit 2-3, enter 1-3, enter 1-4, contact 1-2, contact 2-4, contact 3-4");
}

TEST(PairTracker, AnEnterOrContactWhoseColliderLeftBeforeItsTurnIsRefused) {
    PairTracker t;
    std::vector<PairTracker::Notice> out;
    t.step({touch(1, 2, true), touch(1, 3, true), touch(2, 3, false)}, out);
    ASSERT_EQ(text(out), "enter 1-2, enter 1-3, contact 2-3");
    ASSERT_TRUE(t.claim(out[0].kind, out[0].a, out[0].b));
    // The first notice's handler turns collider 3 off: its pairs go, and as none was heard yet no
    // exit is due.
    std::vector<PairTracker::Notice> exits;
    t.drop(h(3), &exits);
    EXPECT_EQ(text(exits), "");
    EXPECT_FALSE(t.claim(out[1].kind, out[1].a, out[1].b));
    EXPECT_FALSE(t.claim(out[2].kind, out[2].a, out[2].b));
    // A pair that was heard ends with an exit when one side leaves.
    t.drop(h(2), &exits);
    EXPECT_EQ(text(exits), "exit 1-2");
    EXPECT_EQ(t.triggerPairs() + t.contactPairs(), 0u);
    // An enter that nobody heard ends without an exit.
    out.clear();
    t.step({touch(4, 5, true)}, out);
    EXPECT_EQ(text(out), "enter 4-5");
    out.clear();
    t.step({touch(6, 7, true)}, out);
    EXPECT_EQ(text(out), "enter 6-7");
}
