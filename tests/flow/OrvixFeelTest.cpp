/*
 * Checks how a feel component finds a feedback bundle by its tag and plays or reverts it. The
 * fixture builds an object whose tags each have a bundle of their own, then compares the play
 * count of each bundle, or the logged errors when no tag matches.
 */
#include "tests/support/TestWorld.h"

#include "flow/OrvixFeel.h"

#include <gtest/gtest.h>

using namespace lx;
using Code::OrvixFeel;

namespace {

struct FeelTest : ::testing::Test {
    lxtest::TestWorld tw;
    OrvixFeel* feel = nullptr;
    // Kept in the order of the tags, so plays() can be compared with them position by position.
    std::vector<FeedbackPlayer*> bundles;
    // An object named `name` whose feel lists these tags, each with its own bundle.
    void make(const std::string& name, const std::vector<std::string>& tags) {
        GameObject* g = tw.scene().createObject(name);
        feel = g->addComponent<OrvixFeel>();
        for (auto& t : tags) {
            auto* b =
                tw.scene().createObject(name + "-" + t, &g->transform())->addComponent<FeedbackPlayer>();
            bundles.push_back(b);
            feel->feedbacks.push_back({t, Ref<FeedbackPlayer>(b)});
        }
        // Drops whatever was logged during the set-up, so that tests can count lines exactly.
        log::clear();
    }
    std::vector<int> plays() const {
        std::vector<int> v;
        for (auto* b : bundles)
            v.push_back(b->plays());
        return v;
    }
};

// The whole tag has to match: inner and trailing spaces count, and a longer tag with the same
// beginning is no match. Of two equal tags only the first plays, hence {1, 0} for "highlight" and
// "HIGHLIGHT".
TEST_F(FeelTest, TagsMatchIgnoringLetterCaseButOtherwiseExactly) {
    struct Case {
        std::vector<std::string> tags;
        std::string asked;
        std::vector<int> played;
    } cases[] = {
        {{"SPAWN"}, "spawn", {1}},
        {{"Spawn"}, "spawn", {1}},
        {{"High Light"}, "HighLight", {0}},
        {{"spawn "}, "spawn", {0}},
        {{"highlight", "HIGHLIGHT"}, "HighLight", {1, 0}},
        {{"enterWordAreaenemy1", "enterWordAreaenemy"}, "enterWordAreaenemy", {0, 1}},
        {{"enterWordAreaenemy1"}, "enterWordAreaenemy", {0}},
        {{"straße"}, "STRASSE", {1}}, // full upper-casing, not letter by letter
    };
    for (auto& c : cases) {
        // make appends to this list, so bundles of the case before would shift the counts.
        bundles.clear();
        make("Obj", c.tags);
        feel->Play(c.asked);
        EXPECT_EQ(plays(), c.played) << c.asked;
    }
}

TEST_F(FeelTest, MissingTagLogsTheObjectNameAndTheTagAsWritten) {
    make("Board", {"spawn"});
    feel->Play("HighLight");
    // A failed Revert logs the same message as a failed Play.
    feel->Revert("collectingStart");
    ASSERT_EQ(log::lines().size(), 2u);
    EXPECT_EQ(log::lines()[0].text, "Board tag not match = HighLight");
    EXPECT_EQ(log::lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log::lines()[0].context, "Board");
    EXPECT_EQ(log::lines()[1].text, "Board tag not match = collectingStart");
    EXPECT_EQ(plays(), std::vector<int>{0});
}

TEST_F(FeelTest, EmptyListLogsForEveryTag) {
    make("Cube", {});
    for (const char* t : {"spawn", "CorrectLetter", "jumpToWordStart"})
        feel->Play(t);
    EXPECT_EQ(log::lines().size(), 3u);
    EXPECT_TRUE(log::contains("Cube tag not match = CorrectLetter"));
}

TEST_F(FeelTest, RevertResetsTheMatchingBundle) {
    make("Cube", {"spawn"});
    GameObject* target = tw.scene().createObject("Shown");
    // Starts inactive, so Play has a visible change to make and Revert has one to undo.
    target->setActive(false);
    FeedbackEffect on;
    on.kind = FeedbackKind::SetActive;
    on.target.reset(target);
    bundles[0]->effects = {on};
    feel->Play("SPAWN");
    EXPECT_TRUE(target->activeSelf());
    feel->Revert("Spawn");
    EXPECT_FALSE(target->activeSelf());
    EXPECT_TRUE(log::lines().empty());
    EXPECT_EQ(feel->EditorIconPath(), "orvix");
}

} // namespace
