/*
 * Checks the in-game display and the score popup by firing game events or calling their methods,
 * stepping a test world and reading the resulting texts, scales and colours. The display tests go
 * through the static OrvixEvents hub: boot completion fills the display in, the start shows it,
 * and Win or Fail ends the round. The popup tests sample an animation step by step. The last test
 * loads the real templates, to show that content supplies the references which the fixture sets by
 * hand.
 */
#include "tests/support/TestWorld.h"

#include "flow/OrvixEvents.h"
#include "platform/content/Content.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"
#include "presentation/InGameUI.h"
#include "presentation/OnePoint.h"
#include "puzzle/Level.h"

#include <gtest/gtest.h>

using namespace lx;
using Orvix::OrvixEvents;

namespace {
// At 140 steps a second, 0.25, 0.4, 0.5 and 0.6 s fall on whole steps (35, 56, 70 and 84), so the
// popup can be checked exactly at those times.
constexpr float kDt = 1.0f / 140.0f;

// Records end events; unsubscribes itself so the static hub stays clean between tests.
struct EndListener {
    std::vector<Orvix::DataContainerPtr> seen;
    EndListener() { OrvixEvents::OnEndGame.Subscribe(this, &EndListener::On); }
    ~EndListener() { OrvixEvents::OnEndGame.Unsubscribe(this, &EndListener::On); }
    void On(Orvix::DataContainerPtr c) { seen.push_back(c); }
};

struct HudTest : ::testing::Test {
    lxtest::TestWorld tw;
    Code::InGameUI* hud = nullptr;
    GameObject* content = nullptr;
    Image* qImage = nullptr;
    Text* question = nullptr;
    Text* points = nullptr;
    HudTest() {
        // These flags are static and outlive a test; an endGame left true would make the hub hold
        // back the next test's end event.
        OrvixEvents::endGame = false;
        OrvixEvents::gameState = GameState::Boot;
        GameObject* root = tw.scene().createObject("HUD");
        // The part that gets hidden is a child, so the root carrying the InGameUI component stays
        // active and can still react when the round starts.
        content = tw.scene().createObject("Content", &root->transform());
        qImage = tw.scene().createObject("QImage", &content->transform())->addComponent<Image>();
        question = tw.scene().createObject("Question", &content->transform())->addComponent<Text>();
        points = tw.scene().createObject("Points", &content->transform())->addComponent<Text>();
        hud = root->addComponent<Code::InGameUI>();
        hud->inGameUIPrefab.reset(content);
        hud->qImage.reset(qImage);
        hud->questionText.reset(question);
        hud->pointText.reset(points);
    }
    // This body runs before the members are destroyed, so the world still exists while the HUD is
    // switched off and lets go of the static hub.
    ~HudTest() override { hud->gameObject().setActive(false); }
};

TEST_F(HudTest, DisplayIsHiddenUntilTheRoundStartsAndHiddenAgainWhenItEnds) {
    // The event containers are empty, so the question and picture have to come from this Level in
    // the scene, which must exist before boot completes.
    auto* level = tw.scene().createObject("Level")->addComponent<Code::Level>();
    level->question = "What purrs?";
    level->image = Picture{"emoji:🐱"};
    tw.step();
    EXPECT_FALSE(content->activeSelf());
    OrvixEvents::BootGameCompleted(Orvix::DataContainer::Make());
    EXPECT_EQ(question->text, "What purrs?");
    EXPECT_EQ(qImage->picture.path, "emoji:🐱");
    EXPECT_FALSE(content->activeSelf()); // filled in, still hidden
    OrvixEvents::StartGame(Orvix::DataContainer::Make());
    EXPECT_TRUE(content->activeSelf());
    hud->Fail();
    EXPECT_FALSE(content->activeSelf());
}

TEST_F(HudTest, EmptyQuestionShowsAnEmptyText) {
    tw.scene().createObject("Level")->addComponent<Code::Level>();
    // The old text proves that an empty question is written, not skipped. No step runs first, so
    // the HUD must hear the hub from the moment it is added.
    question->text = "old";
    OrvixEvents::BootGameCompleted(Orvix::DataContainer::Make());
    EXPECT_EQ(question->text, "");
}

TEST_F(HudTest, UpdatePointWritesTheTotalAndPunchesBackToScaleOne) {
    for (int first : {0, 7}) {
        hud->UpdatePoint(first);
        hud->UpdatePoint(first + 13); // the same frame: the second value shows
        EXPECT_EQ(points->text, std::to_string(first + 13));
        float peak = 0;
        // 30 steps are about 0.21 s. In that time the punch must pass 1.1 and return to exactly 1,
        // even though two calls started it in the same frame.
        for (int i = 0; i < 30; ++i) {
            tw.step(1, kDt);
            peak = std::max(peak, points->transform().localScale().x);
        }
        EXPECT_GT(peak, 1.1f);
        EXPECT_EQ(points->transform().localScale(), Vec3(1));
    }
}

TEST_F(HudTest, WinEndsTheRoundWithFullScoresOnceAndFailWithoutScores) {
    EndListener end;
    hud->Win();
    hud->Win(); // the hub lets one end through per boot
    ASSERT_EQ(end.seen.size(), 1u);
    EXPECT_EQ(end.seen[0]->Get<bool>("state"), true);
    EXPECT_EQ(end.seen[0]->Get<int32_t>("trueScore"), 50);
    EXPECT_EQ(end.seen[0]->Get<int32_t>("failScore"), 50);
    // Clearing the flag by hand stands for a new boot; otherwise the hub would drop the Fail
    // below.
    OrvixEvents::endGame = false;
    hud->Fail();
    ASSERT_EQ(end.seen.size(), 2u);
    EXPECT_EQ(end.seen[1]->Get<bool>("state"), false);
    // A lost round carries the state alone, so a reader must not expect score entries in it.
    EXPECT_EQ(end.seen[1]->datas.size(), 1u);
}

struct PopupTest : ::testing::Test {
    lxtest::TestWorld tw;
    GameObject* popup = nullptr;
    TextMesh* label = nullptr;
    Code::OnePoint* point = nullptr;
    PopupTest() {
        popup = tw.scene().createObject("PointPopup");
        popup->transform().setPosition(Vec3(1, 1, 3));
        popup->transform().setLocalScale(Vec3(0));
        label = tw.scene().createObject("Label", &popup->transform())->addComponent<TextMesh>();
        label->color.a = 0;
        point = popup->addComponent<Code::OnePoint>();
    }
};

TEST_F(PopupTest, ShowGrowsRisesAndFadesInThenFadesOut) {
    point->Show(10);
    EXPECT_EQ(label->text, "+10");
    float peakScale = 0;
    struct Sample {
        double at;
        float alpha, y, scale;
    };
    std::vector<Sample> samples;
    for (int i = 1; i <= 84; ++i) { // 0.6 s
        tw.step(1, kDt);
        peakScale = std::max(peakScale, popup->transform().localScale().x);
        samples.push_back(
            {i * kDt, label->color.a, popup->transform().position().y, popup->transform().localScale().x});
    }
    // Samples are taken after each step, so step n is at index n - 1: 0.25 s is step 35,
    // samples[34]. A time that rounds to step 0 would index out of range.
    auto at = [&](double t) { return samples[static_cast<size_t>(std::lround(t / kDt)) - 1]; };
    EXPECT_LT(at(0.01).scale, 0.1f);
    // Halfway through the 0.25 s rise, alpha is already past 0.5 and y past 2, the midpoint of 1
    // to 3, so the motion starts fast and slows down. The fade-out likewise is below 0.5 at its
    // own halfway point, 0.375 s.
    EXPECT_GT(at(0.125).alpha, 0.5f);
    EXPECT_LT(at(0.125).alpha, 1.0f);
    EXPECT_GT(at(0.125).y, 2.0f);
    EXPECT_FLOAT_EQ(at(0.25).alpha, 1.0f);
    EXPECT_FLOAT_EQ(at(0.25).y, 3.0f);
    EXPECT_GT(peakScale, 0.52f); // out-back overshoots half size
    EXPECT_FLOAT_EQ(at(0.4).scale, 0.5f);
    EXPECT_GT(at(0.375).alpha, 0.0f);
    EXPECT_LT(at(0.375).alpha, 0.5f);
    EXPECT_FLOAT_EQ(at(0.5).alpha, 0.0f);
    EXPECT_FLOAT_EQ(samples.back().y, 3.0f);
    EXPECT_FALSE(popup->isDestroyed()); // stays, invisible, until the reload
    // A finished popup can be shown again, with a new text.
    point->Show(1);
    EXPECT_EQ(label->text, "+1");
}

TEST_F(PopupTest, PopupTurnsAwayFromTheCameraSoItsTextReadsRight) {
    GameObject* cam = tw.scene().createObject("Camera");
    cam->addComponent<Camera>();
    cam->transform().setPosition(Vec3(1, 1, -7));
    GameObject* p = tw.scene().createObject("Popup2");
    p->transform().setPosition(Vec3(1, 1, 3));
    p->addComponent<Code::OnePoint>();
    tw.step();
    // The camera is at z = -7 and the popup at z = 3 on the same x and y, so pointing away from
    // the camera means +z.
    EXPECT_NEAR(glm::dot(p->transform().forward(), Vec3(0, 0, 1)), 1.0f, 1e-4f);
}

} // namespace

namespace {
TEST(HudContent, HudAndPopupTemplatesLoadWired) {
    lxtest::TestWorld tw;
    GameObject* root = tw.scene().instantiate(*Content::get().loadPrefab("templates/scene/HUD"));
    auto* hud = root->getComponentInChildren<Code::InGameUI>();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->inGameUIPrefab && hud->qImage && hud->questionText && hud->pointText);
    tw.step();
    EXPECT_FALSE(hud->inGameUIPrefab->activeSelf());
    hud->gameObject().setActive(false); // leave the static hub as it was

    GameObject* popup = tw.scene().instantiate(*Content::get().loadPrefab("templates/PointPopup"));
    EXPECT_NE(popup->getComponent<Code::OnePoint>(), nullptr);
    auto* label = popup->getComponentInChildren<TextMesh>();
    ASSERT_NE(label, nullptr);
    // The label must start invisible, since nothing has called Show yet.
    EXPECT_EQ(label->color.a, 0.0f);
}
} // namespace
