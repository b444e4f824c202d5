/*
 * Drives answer boards through a delivery: Setup takes the word, then FillLetterArea receives
 * cubes one by one and either fills a matching slot or sends the cube to the pile. Points and slot
 * flags are checked directly after the calls, while landings and popups need simulated time to
 * pass first. A board, its trash and its carrier belong together by player name, so the tests give
 * them the same one. The last test adds runners and checks which side a finished board makes the
 * winner.
 */
#include "tests/puzzle/PuzzleFixture.h"

#include "characters/Character.h"
#include "characters/EnemyController.h"

#include "platform/content/Content.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/physics/Collider.h"
#include "platform/ui/MaterialColor.h"
#include "platform/ui/TextMesh.h"
#include "presentation/OnePoint.h"

#include <algorithm>

namespace puzzletest {
namespace {

using Code::LetterBlock;
using Code::WordArea;

class WordAreaTest : public PuzzleTest {};

// A, C and T score 10 each and the unwanted X scores 1. The player's counter therefore runs 10,
// 11, 21, 31, while the board keeps the two kinds apart as 30 and 1. The rival's board scores the
// same but must leave the counter at 0.
TEST_F(WordAreaTest, DeliveringAXCTScoresFillsSlotsPilesTheXAndEndsTheRound) {
    struct Case {
        const char* player;
        bool state;
        std::vector<std::string> shown; // the player's counter: a rival's delivery leaves it alone
    };
    for (const Case& c :
         {Case{"player", true, {"10", "11", "21", "31"}}, Case{"enemy", false, {"0", "0", "0", "0"}}}) {
        SCOPED_TRACE(c.player);
        lxtest::TestWorld fresh;
        // Resets the end-of-round flag and game state, which the previous case may have changed.
        // The configuration is saved only on the first call, so calling this again cannot replace
        // the original with altered values.
        SetUp();
        // Must follow SetUp, which clears this prefab.
        config().onePoint = lx::Content::get().loadPrefab("templates/PointPopup");
        EndRecorder rec;
        lx::Text* points = hud();
        points->text = "0";
        WordArea* w = board(c.player, "CAT");
        Code::Trash* t = trash(c.player);
        // Turned away from the cubes' own orientation, so the direction check further down passes
        // only if the X really took on the pile's rotation.
        t->transform().setRotation(lx::fromEuler({0, 90, 0}));
        carrier(c.player);
        w->Setup("CAT");

        std::vector<std::string> shown;
        std::vector<LetterBlock*> cubes;
        for (const char* l : {"A", "X", "C", "T"}) {
            cubes.push_back(cube(l, {0, 1, 0}));
            w->FillLetterArea(cubes.back());
            shown.push_back(points->text);
            // The round must stay open until the last missing letter, including after the X.
            if (std::string(l) != "T") {
                EXPECT_TRUE(rec.ends.empty());
            }
            fresh.advance(0.1);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(w->truePoint, 30);
        EXPECT_EQ(w->failPoint, 1);
        EXPECT_EQ(w->trashCount, 1);

        ASSERT_EQ(rec.ends.size(), 1u);
        EXPECT_EQ(rec.ends[0]->Get<bool>("state"), c.state);
        EXPECT_EQ(rec.ends[0]->Get<int32_t>("trueScore"), 30);
        EXPECT_EQ(rec.ends[0]->Get<int32_t>("failScore"), 1);

        // Lets the last cubes land before popups and resting places are read.
        fresh.advance(0.6);
        std::vector<std::string> popups;
        for (auto* p : scene().findObjectsOfType<Code::OnePoint>())
            popups.push_back(p->getComponentInChildren<lx::TextMesh>()->text);
        // Popups follow the order of delivery, and a rival's deliveries raise them too.
        EXPECT_EQ(popups, (std::vector<std::string>{"+10", "+1", "+10", "+10"}));
        LetterBlock* x = cubes[1];
        EXPECT_EQ(x->transform().parent(), &t->transform());
        lx::Vec3 lp = x->transform().localPosition();
        EXPECT_NEAR(lp.x, 0, 1e-4);
        // The X is the first cube on the pile and rests 0.3 above its origin.
        EXPECT_NEAR(lp.y, 0.3f, 1e-4);
        EXPECT_NEAR(lp.z, 0, 1e-4);
        EXPECT_EQ(x->getComponent<lx::MaterialColor>()->color, lx::Color(1, 1, 1, 1));
        EXPECT_EQ(x->getComponent<lx::MeshRenderer>()->color, lx::Color(1, 1, 1, 1));
        EXPECT_LT(glm::length(x->transform().forward() - t->transform().forward()), 1e-4);
        // These are A, C and T; index 1 is the X. Slots are found through the cube's parent
        // because the delivery order differs from the order of the slots.
        for (size_t i : {0u, 2u, 3u}) {
            const auto& slots = w->slots();
            auto* slot = std::find_if(slots.begin(), slots.end(), [&](auto& s) {
                             return &s->transform() == cubes[i]->transform().parent();
                         })->get();
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->neededLetter, cubes[i]->letter);
            EXPECT_TRUE(slot->isComplete);
            EXPECT_LT(glm::length(cubes[i]->transform().localPosition()), 1e-4);
            EXPECT_NE(cubes[i]->getComponent<lx::MaterialColor>()->color, lx::Color(1, 1, 1, 1));
            // A cube resting in its slot no longer takes part in collisions.
            EXPECT_FALSE(cubes[i]->getComponent<lx::Collider>()->enabled());
        }
    }
}

TEST_F(WordAreaTest, TrashedCubesLandingTogetherShareOneCountedUpPopup) {
    config().onePoint = lx::Content::get().loadPrefab("templates/PointPopup");
    WordArea* w = board("player", "CAT");
    trash("player");
    carrier("player");
    w->Setup("CAT");
    auto popupTexts = [&] {
        std::vector<std::string> out;
        for (auto* p : scene().findObjectsOfType<Code::OnePoint>())
            out.push_back(p->getComponentInChildren<lx::TextMesh>()->text);
        return out;
    };
    // Unloading hands over a cube every 0.1 s, at the game's frame rate.
    for (const char* l : {"X", "Y", "C", "Z"}) {
        // X, Y and Z go to the trash at 0, 0.1 and 0.3 s, close enough to count up one popup to
        // +3. C, at 0.2 s, gets its own.
        w->FillLetterArea(cube(l, {0, 1, 0}));
        tw.advance(0.1, 1.0 / 140);
    }
    tw.advance(0.45, 1.0 / 140);
    EXPECT_EQ(popupTexts(), (std::vector<std::string>{"+3", "+10"})) << "the +10 sits on its own slot";
    EXPECT_EQ(w->failPoint, 3);

    // Once that popup has finished, the next trashed cube gets a fresh one.
    tw.advance(1.0, 1.0 / 140);
    w->FillLetterArea(cube("Q", {0, 1, 0}));
    tw.advance(0.6, 1.0 / 140);
    // The earlier popups are still found with their last texts, so the new one shows up as a third
    // entry and not as +4.
    EXPECT_EQ(popupTexts(), (std::vector<std::string>{"+3", "+10", "+1"}));
}

TEST_F(WordAreaTest, RepeatedLettersFillSlotsInListOrderAndTheSurplusGoesToTheTrash) {
    WordArea* w = board("player", "BOOK");
    trash("player");
    carrier("player");
    w->Setup("BOOK");
    // The first O takes slot 1, the second slot 2, and the third finds no open O and is trashed:
    // 20 points and 1. No time passes before the checks, so scoring does not wait for the cubes to
    // land.
    for (int i = 0; i < 3; ++i)
        w->FillLetterArea(cube("O"));
    const auto& s = w->slots();
    EXPECT_FALSE(s[0]->isComplete);
    EXPECT_TRUE(s[1]->isComplete);
    EXPECT_TRUE(s[2]->isComplete);
    EXPECT_FALSE(s[3]->isComplete);
    EXPECT_EQ(w->trashCount, 1);
    EXPECT_EQ(w->truePoint, 20);
    EXPECT_EQ(w->failPoint, 1);
}

TEST_F(WordAreaTest, DeliveryIgnoresReservationsAndClearKeepsCompletedSlots) {
    WordArea* w = board("player", "AAB");
    trash("player");
    carrier("player");
    w->Setup("AAB");
    const auto& s = w->slots();

    // Two reservations, then a cube that reserved nothing fills the first reserved slot.
    EXPECT_TRUE(w->CheckLetter("A"));
    // A successful CheckLetter also reserves a slot, so asking is not free of effects. The word
    // has two A slots, and the third request fails although neither is complete.
    EXPECT_TRUE(w->CheckLetter("A"));
    EXPECT_FALSE(w->CheckLetter("A")) << "no free A slot is left";
    EXPECT_FALSE(w->CheckLetter("a")) << "letters compare exactly";
    w->FillLetterArea(cube("A"));
    EXPECT_TRUE(s[0]->isComplete);
    EXPECT_TRUE(s[1]->isCorrect);

    // Painted by hand as a highlight, so that Clear has a changed colour to undo.
    s[1]->inR->color = lx::Color(0, 1, 0, 1);
    w->Clear();
    EXPECT_TRUE(s[0]->isComplete) << "complete slots stay complete";
    EXPECT_TRUE(s[0]->isCorrect) << "complete slots are left as they are";
    EXPECT_FALSE(s[1]->isCorrect);
    EXPECT_EQ(s[1]->inR->color, lx::Color(0.8f, 0.8f, 0.9f, 1)) << "the highlight colour is undone";
    EXPECT_EQ(s[2]->outR->color, lx::Color(0.1f, 0.2f, 0.3f, 1)) << "untouched sprites keep their colour";

    // The two reserving cubes arrive later: one finds the last A slot, the other the trash.
    w->FillLetterArea(cube("A"));
    // Slot 1 has just been filled and slot 0 was complete before, so this cube has no A slot left.
    w->FillLetterArea(cube("A"));
    EXPECT_TRUE(s[1]->isComplete);
    EXPECT_EQ(w->trashCount, 1);
}

// Board and cube share the height 0.5, so whatever the cube rises above that is the jump itself: 0
// for an index of 0, and 8 * 0.25 = 2 for an index of 8.
TEST_F(WordAreaTest, JumpHeightFollowsTheCarriersRemainingStack) {
    for (int stackIndex : {0, 8}) {
        SCOPED_TRACE(stackIndex);
        lxtest::TestWorld fresh;
        SetUp();
        WordArea* w = board("player", "A", {0, 0.5f, 0});
        trash("player");
        Code::Transporter* t = carrier("player");
        w->Setup("A");
        t->stackIndex = stackIndex;
        LetterBlock* b = cube("A", {0, 0.5f, -4});
        w->FillLetterArea(b);
        float top = -1e9f;
        // Steps frame by frame to catch the peak, which can fall between two frames, hence the
        // tolerance of 0.01. The 80 steps cover about 0.57 s, enough for the cube to reach its
        // slot.
        for (int i = 0; i < 80; ++i) {
            fresh.step(1, 1.0f / 140.0f);
            top = std::max(top, b->transform().position().y);
        }
        EXPECT_NEAR(top - 0.5f, stackIndex * 0.25f, 0.01f);
        EXPECT_LT(glm::length(b->transform().position() - lx::Vec3(0, 0.5f, 0)), 1e-4);
    }
}

// The word CAT needs three filled slots. The CATS board gets there with its S slot still open,
// while the CA board fills both of its slots and still falls short.
TEST_F(WordAreaTest, BoardsCompleteByTheWordsLengthNotBySlotCount) {
    WordArea* longer = board("a", "CATS");
    WordArea* shorter = board("b", "CA", {0, 0, 20});
    for (const char* p : {"a", "b"}) {
        trash(p);
        carrier(p);
    }
    longer->Setup("CAT");
    shorter->Setup("CAT");
    for (const char* l : {"C", "A", "T"}) {
        longer->FillLetterArea(cube(l));
        shorter->FillLetterArea(cube(l));
    }
    EXPECT_TRUE(longer->IsCompleteCheck());
    EXPECT_FALSE(shorter->IsCompleteCheck());
}

TEST_F(WordAreaTest, CheckingBeforeSetupReservesNothingAndNoCubeDoesNothing) {
    WordArea* w = board("player", "A");
    EXPECT_FALSE(w->CheckLetter("A"));
    // The board already has a slot object, but its list stays empty until Setup is called.
    EXPECT_TRUE(w->slots().empty());
    trash("player");
    carrier("player");
    w->Setup("A");
    w->FillLetterArea(nullptr);
    EXPECT_EQ(w->truePoint + w->failPoint, 0);
}

TEST_F(WordAreaTest, CentreOfSlotsIsTheMiddleOfTheirBox) {
    std::vector<Code::LetterArea*> slots;
    // The box runs from (0, 0, 0) to (4, 1, 0), so its middle is (2, 0.5, 0). An average of the
    // points would give a height of one third, which tells the two methods apart.
    for (lx::Vec3 p : {lx::Vec3(0, 0, 0), lx::Vec3(2, 0, 0), lx::Vec3(4, 1, 0)}) {
        lx::GameObject* go = scene().createObject("S");
        go->transform().setPosition(p);
        slots.push_back(go->addComponent<Code::LetterArea>());
    }
    lx::Vec3 c = WordArea::FindCenterOfTransforms(slots);
    EXPECT_NEAR(c.x, 2, 1e-5);
    EXPECT_NEAR(c.y, 0.5f, 1e-5);
    EXPECT_NEAR(c.z, 0, 1e-5);
    // An empty list gives the origin.
    EXPECT_EQ(WordArea::FindCenterOfTransforms({}), lx::Vec3(0));
}

TEST_F(WordAreaTest, BoardWithoutTrashOrCarrierLogsAndStillDelivers) {
    WordArea* w = board("lonely", "AB");
    // Drops earlier lines, so that an error found afterwards comes from Setup.
    lx::log::clear();
    w->Setup("AB");
    EXPECT_TRUE(loggedErrorAbout("Board_lonely"));
    // The carrier stays null, and both deliveries below must cope with that.
    EXPECT_EQ(w->carrier(), nullptr);
    LetterBlock* wrong = cube("Z", {0, 0, 3});
    LetterBlock* right = cube("A", {0, 0, 3});
    w->FillLetterArea(wrong);
    w->FillLetterArea(right);
    tw.advance(0.6);
    EXPECT_EQ(wrong->transform().parent(), &w->transform()) << "the board itself holds the pile";
    EXPECT_EQ(w->failPoint, 1);
    EXPECT_EQ(w->truePoint, 10);
    EXPECT_EQ(right->transform().parent(), &w->slots()[0]->transform());
}

} // namespace
} // namespace puzzletest

namespace puzzletest {
namespace {

// More rivals than the one named "enemy": any rival's completed board is a loss for the player.
TEST_F(PuzzleTest, ARivalsCompletedBoardEndsTheRoundAsAFailureWhateverItsName) {
    struct Case {
        const char* name;
        bool rivalRunner;
        bool state;
    };
    // An EnemyController marks "rival2" as a rival despite its unfamiliar name. "enemy" has no
    // such component here and still counts as a loss.
    for (Case c : {Case{"rival2", true, false}, Case{"player", false, true}, Case{"enemy", false, false}}) {
        SCOPED_TRACE(c.name);
        lxtest::TestWorld fresh;
        SetUp();
        EndRecorder rec;
        WordArea* w = board(c.name, "A");
        trash(c.name);
        carrier(c.name);
        // Built as one batch so that the name and the controller are in place before creation
        // steps run. The runner is switched on only after the batch is closed.
        scene().beginBuild();
        lx::GameObject* runner = scene().createObject(std::string("Runner_") + c.name);
        runner->setActive(false); // only its identity matters here
        runner->addComponent<Code::Character>()->playerName = c.name;
        if (c.rivalRunner) runner->addComponent<Code::EnemyController>();
        scene().endBuild();
        runner->setActive(true);
        w->Setup("A");
        w->FillLetterArea(cube("A", {0, 1, 0}));
        // The end has to arrive within the delivery call, as no time is advanced. Stopping here
        // also keeps ends[0] from being read when nothing was recorded.
        ASSERT_EQ(rec.ends.size(), 1u);
        EXPECT_EQ(rec.ends[0]->Get<bool>("state"), c.state);
    }
}

} // namespace
} // namespace puzzletest
