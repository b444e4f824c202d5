// The game without a pointer, and the pause: the shipped scene driven by keys, the pause button,
// taps on the pause screen and the tuning panel, in the orders players use them.
#include "tests/support/TestWorld.h"

#include "characters/Character.h"
#include "characters/UserController.h"
#include "flow/OrvixEvents.h"
#include "platform/core/Random.h"
#include "platform/input/Touch.h"
#include "platform/services/Audio.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "presentation/OrvixControlPanel.h"
#include "presentation/OrvixControlPanelButton.h"
#include "presentation/PauseUI.h"
#include "puzzle/Transporter.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

struct Game {
    lxtest::TestWorld tw;
    Game() {
        lx::random::seed(11);
        tw.boot();
        tw.step();
    }
    void press(Key k) {
        input::keyDown(k);
        tw.step();
        input::keyUp(k);
        tw.step();
    }
    GameObject& player() { return tw.scene().findObjectOfType<Code::UserController>()->gameObject(); }
    Vec3 playerAt() { return player().transform().position(); }
    size_t carried() { return player().getComponent<Code::Character>()->transporter->partList.size(); }
    int savedLevel() { return SaveStore::get().load("UserData").value("levelNo", -1); }
    void endRound(bool won) {
        auto data = Orvix::DataContainer::Make();
        data->Add("state", won);
        data->Add("trueScore", std::int32_t(0));
        data->Add("failScore", std::int32_t(0));
        Orvix::OrvixEvents::EndGame(data);
    }
};

} // namespace

TEST(Keys, HeldArrowsWaitForTheRoundWhichEnterStartsAndEnterAndRDriveTheEndScreen) {
    Game g;
    // Arrows held under the menu: the runner stays put and gathers nothing.
    const Vec3 start = g.playerAt();
    input::keyDown(Key::Right);
    input::keyDown(Key::Up);
    g.tw.advance(1.5);
    EXPECT_EQ(g.playerAt(), start);
    EXPECT_EQ(g.carried(), 0u);
    EXPECT_EQ(Orvix::OrvixEvents::gameState, GameState::Boot);
    // Enter starts the round; the keys still held steer at once.
    g.press(Key::Confirm);
    EXPECT_EQ(Orvix::OrvixEvents::gameState, GameState::Game);
    g.tw.advance(0.5);
    EXPECT_GT(g.playerAt().x, start.x + 0.5f);
    input::keyUp(Key::Right);
    input::keyUp(Key::Up);

    // A won round: Enter does nothing until the end screen is up, then presses "Next level".
    const int level = g.savedLevel();
    g.endRound(true);
    g.tw.advance(1.0);
    g.press(Key::Confirm);
    EXPECT_EQ(Orvix::OrvixEvents::gameState, GameState::Win) << "still on the won round";
    EXPECT_EQ(g.savedLevel(), level + 1) << "a win is kept at once";
    g.tw.advance(1.5);
    g.press(Key::Confirm);
    g.tw.step(5);
    EXPECT_EQ(g.savedLevel(), level + 1);
    EXPECT_EQ(Orvix::OrvixEvents::gameState, GameState::Boot) << "the next level's menu";

    // Space starts this one; after a loss R retries it.
    g.press(Key::Confirm);
    ASSERT_EQ(Orvix::OrvixEvents::gameState, GameState::Game);
    g.endRound(false);
    g.tw.advance(2.5);
    g.press(Key::Retry);
    g.tw.step(5);
    EXPECT_EQ(g.savedLevel(), level + 1);
    EXPECT_EQ(Orvix::OrvixEvents::gameState, GameState::Boot);
    EXPECT_FALSE(Orvix::OrvixEvents::endGame);
}

namespace {

struct PauseGame : Game {
    Code::PauseUI* ui = nullptr;
    OrvixControlPanel* panel = nullptr;
    Button* wrench = nullptr;
    PauseGame() {
        ui = tw.scene().findObjectOfType<Code::PauseUI>();
        for (auto* b : tw.scene().findObjectsOfType<OrvixControlPanelButton>())
            if (b->opens) wrench = b->getComponent<Button>(), panel = b->panel.get();
        press(Key::Confirm);
    }
    bool frozen() { return tw.world().time().timeScale == 0; }
    bool overlay() { return ui->pauseContent->activeInHierarchy(); }
    bool panelShown() { return panel->gameObject().activeSelf(); }
    void closePanel() {
        for (auto* b : tw.scene().findObjectsOfType<OrvixControlPanelButton>())
            if (!b->opens) return b->getComponent<Button>()->click();
        ADD_FAILURE() << "no close button showing";
    }
    // Frozen exactly while something that says so is on the screen.
    void expectConsistent(const char* after) {
        tw.step(2);
        EXPECT_EQ(frozen(), overlay() || panelShown()) << after;
    }
    bool runnerMoves() {
        Vec3 at = playerAt();
        input::keyDown(Key::Left);
        tw.advance(0.3);
        input::keyUp(Key::Left);
        tw.step();
        return playerAt() != at;
    }
};

} // namespace

TEST(Pause, EscWrenchAndCloseInEitherOrderNeverLeaveTheRoundFrozenBareOrRunningUnderTheOverlay) {
    ASSERT_TRUE(PauseGame().ui) << "the base scene has a pause screen";
    {
        PauseGame g;
        ASSERT_TRUE(g.wrench && g.panel);
        g.press(Key::Pause);
        g.expectConsistent("Esc");
        g.wrench->click();
        g.expectConsistent("Esc, wrench");
        g.closePanel();
        g.expectConsistent("Esc, wrench, Close");
        EXPECT_TRUE(g.frozen() && g.overlay()) << "still paused, with its screen";
        EXPECT_FALSE(g.runnerMoves());
        g.press(Key::Pause);
        g.expectConsistent("Esc, wrench, Close, Esc");
        EXPECT_TRUE(g.runnerMoves());
    }
    {
        PauseGame g;
        g.wrench->click();
        g.expectConsistent("wrench");
        g.press(Key::Pause);
        g.expectConsistent("wrench, Esc");
        g.closePanel();
        g.expectConsistent("wrench, Esc, Close");
        g.press(Key::Pause);
        g.expectConsistent("wrench, Esc, Close, Esc");
        EXPECT_FALSE(g.frozen() || g.overlay() || g.panelShown());
        EXPECT_TRUE(g.runnerMoves());
    }
}

TEST(Pause, TheOnScreenButtonPausesATapOnThePauseScreenPlaysOnAndTheMusicSinksMeanwhile) {
    PauseGame g;
    input::setScreenSize(360, 640);
    g.tw.step(2);
    Button* button = g.ui->pauseButton.get();
    ASSERT_TRUE(button && button->isActiveAndEnabled()) << "offered while the round runs";
    // At least 44 CSS px on a 360 x 640 phone.
    Rect r = button->getComponent<RectTransform>()->screenRect();
    EXPECT_GE(r.size.x, 44);
    EXPECT_GE(r.size.y, 44);
    Vec2 centre = r.min + r.size * 0.5f;
    auto tap = [&](Vec2 bottomUp) {
        // Window pixels from the top.
        input::touchDown(1, bottomUp.x, 640 - bottomUp.y);
        g.tw.step(2);
        input::touchUp(1, bottomUp.x, 640 - bottomUp.y);
        g.tw.step(2);
    };
    tap(centre);
    EXPECT_TRUE(g.frozen() && g.overlay());
    EXPECT_FALSE(button->gameObject().activeSelf()) << "the pause screen covers it";
    EXPECT_LT(audio::musicLevel(), 1.0f);
    // Anywhere on the pause screen, also where the joystick would take a finger.
    tap(Vec2(180, 150));
    EXPECT_FALSE(g.frozen() || g.overlay());
    EXPECT_EQ(audio::musicLevel(), 1.0f);
    EXPECT_TRUE(button->gameObject().activeSelf());
    // Not offered in the menu or on the end screen.
    g.endRound(true);
    g.tw.step(2);
    g.press(Key::Pause);
    EXPECT_FALSE(g.frozen() || g.overlay());
    EXPECT_FALSE(button->gameObject().activeSelf());
}

TEST(Pause, GoingToAnotherWindowPausesTheRunningRoundAndLetsGoOfTheKeysButNotTheMenuOrTheEndScreen) {
    {
        Game g;
        input::windowLeft();
        g.tw.step(2);
        EXPECT_EQ(g.tw.world().time().timeScale, 1) << "the menu has nothing to stop";
    }
    PauseGame g;
    input::keyDown(Key::Right);
    g.tw.advance(0.3);
    input::windowLeft();
    g.tw.step(2);
    EXPECT_TRUE(g.frozen() && g.overlay());
    EXPECT_FALSE(g.tw.world().system<Keyboard>().held(Key::Right)) << "its key-up went to the other window";
    // Back, and playing on: the runner does not run off by itself.
    g.press(Key::Confirm);
    EXPECT_FALSE(g.frozen() || g.overlay());
    g.tw.advance(0.5);
    const Vec3 at = g.playerAt();
    g.tw.advance(0.5);
    EXPECT_LT(std::abs(g.playerAt().x - at.x), 0.05f);
    g.endRound(true);
    g.tw.step(2);
    input::windowLeft();
    g.tw.step(2);
    EXPECT_FALSE(g.frozen() || g.overlay()) << "the end screen";
}
