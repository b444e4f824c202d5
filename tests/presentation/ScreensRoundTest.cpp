// Whole rounds on the base scene: boot, play, end screen, and its buttons pressed with a finger.
#include "tests/support/TestWorld.h"

#include "characters/Autoplay.h"
#include "flow/GameConfig.h"
#include "flow/LevelLoader.h"
#include "flow/OrvixEvents.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"
#include "platform/input/Touch.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/SaveStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "presentation/Confetti.h"
#include "presentation/EndGameUI.h"
#include "presentation/InGameUI.h"
#include "presentation/MainMenuUI.h"
#include "presentation/RunnerMarks.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/LetterArea.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/Level.h"
#include "puzzle/WordArea.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

// Step for the screens and the taps; deliver() uses a finer step of its own, 1/140 s.
constexpr float kDt = 1.0f / 60.0f;

// Reads the stored record, not the running game. The number counts from zero while the menu and
// level names count from one: a saved 1 goes with "LEVEL 2" and "Level2".
int savedLevelNo() {
    return Orvix::UserData::FromJson(SaveStore::get().load(Orvix::UserData::kKey)).levelNo;
}

std::string loadedLevel(Scene& scene) {
    // Searched for on each call, because a scene load replaces the objects. Without a loader the
    // result is an empty string, so the caller's comparison fails with readable output and not on
    // a null pointer.
    auto* loader = scene.findObjectOfType<Code::Base::LevelLoader>();
    return loader ? loader->loadedLevelName() : std::string();
}

Code::EndGameUI& endScreen(Scene& scene) {
    auto* end = scene.findObjectOfType<Code::EndGameUI>();
    // Throws because the ASSERT macros need a function that returns void; the exception still ends
    // the test as a failure.
    if (!end) throw std::runtime_error("no end screen in the base scene");
    return *end;
}

std::string menuLabel(Scene& scene) {
    auto* menu = scene.findObjectOfType<Code::MainMenuUI>();
    return menu && menu->levelText ? menu->levelText->text : std::string();
}

// A finger tap on the middle of a control, through the touch facility and the UI's pointer events.
void tapOn(lxtest::TestWorld& tw, GameObject& control) {
    auto* rect = control.getComponent<RectTransform>();
    // A failed ASSERT leaves only this helper, and the calling test carries on after it.
    ASSERT_NE(rect, nullptr) << control.name();
    Vec2 c = rect->screenRect().center();
    // Control rectangles measure y from the bottom and touches from the top, hence the flip: on a
    // 1280 px high screen a centre at y = 1200 is touched at y = 80.
    float h = World::current().system<TouchSystem>().screenSize().y;
    input::touchDown(31, c.x, h - c.y);
    // The finger stays down for two frames before it lifts, so the press is handled before the
    // release comes.
    tw.step(2, kDt);
    input::touchUp(31, c.x, h - c.y);
    tw.step(1, kDt);
}

// Boots and starts the round with a tap low on the screen.
void bootAndStart(lxtest::TestWorld& tw) {
    tw.boot();
    tw.step(2, kDt);
    float h = World::current().system<TouchSystem>().screenSize().y;
    // 0.8 of the height from the top is viewport height 0.2, in the lower part where a touch
    // starts the round. On a 1280 px screen that is y = 1024.
    input::touchDown(5, 360, h * 0.8f);
    tw.step(1, kDt);
    input::touchUp(5, 360, h * 0.8f);
    tw.step(2, kDt);
}

Code::WordArea& boardOf(Scene& scene, const std::string& player) {
    for (auto* b : scene.findObjectsOfType<Code::WordArea>())
        if (b->playerName == player) return *b;
    // The tests have no use for a missing board, so this ends the test and names the player it
    // looked for.
    throw std::runtime_error("no board for " + player);
}

// Hands the board one cube from the shipped template, as its runner's unloading does.
void deliver(lxtest::TestWorld& tw, Code::WordArea& board, const char* letter) {
    // Takes the prefab from the board's own configuration, so the cube is the one the game itself
    // would use.
    auto& config = board.Data().config;
    GameObject* go = tw.scene().instantiate(*config.letterBlockPrefab, Vec3(0, 1, 0), Quat(1, 0, 0, 0));
    auto* cube = go->getComponent<Code::LetterBlock>();
    cube->SetLetter(letter);
    // A kinematic body is not moved by gravity or collisions, so the cube doesn't fall away while
    // the board takes it.
    if (auto* body = go->getComponent<Rigidbody>()) body->setIsKinematic(true);
    // Set before the hand-over, so the board receives a cube in the state of one coming off a
    // runner's stack.
    cube->stacked = true;
    board.FillLetterArea(cube);
    // Lets time pass between cubes, so they reach the board one at a time and the counters can
    // follow.
    tw.advance(0.1, 1.0f / 140);
}

} // namespace

TEST(ScreensRound, TheCounterEndScreenAndAnalyticsShowThePlayersOwnPointsWhoeverFinishes) {
    // The cubes each side delivers, in order, and the result expected for the player.
    struct Case {
        const char* name;
        std::vector<const char*> mine, theirs; // the level's word is CAT
        bool win;
        int points;
    };
    // The totals fit 10 points for a letter of the word and 1 for any other: X, C, A, T gives 1 +
    // 30 = 31, and C, X gives 10 + 1 = 11. The rival's cubes must add nothing to them.
    const Case cases[] = {
        {"win", {"X", "C", "A", "T"}, {"Q", "C"}, true, 31},
        {"loss with points", {"C", "X"}, {"Q", "Z", "C", "A", "T"}, false, 11},
        {"loss with none", {}, {"C", "A", "T"}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so points and placed letters don't carry over.
        lxtest::TestWorld tw;
        bootAndStart(tw);
        Code::WordArea& mine = boardOf(tw.scene(), "player");
        Code::WordArea& theirs = boardOf(tw.scene(), "enemy");
        ASSERT_EQ(theirs.targetWord, "CAT");
        Code::InGameUI* hud = Code::InGameUI::Instance();
        ASSERT_TRUE(hud && hud->pointText && hud->rivalText);
        const std::string mark = Code::RunnerMarks::SymbolFor(theirs);
        // The first three arguments are the letters placed, the needed letters being carried, and
        // the length of the word. The line starts at 0, 0, 3 for CAT, goes to 0, 1, 3 on the
        // pick-up and back after the knock-out.
        EXPECT_EQ(hud->rivalText->text, Code::InGameUI::RivalLine(0, 0, 3, theirs.color, mark));
        // A needed letter the rival picks up shows as soon as it rides its stack, and goes with a
        // knock-out.
        auto* field = Code::AlphabetController::Instance();
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->Check("enemy", "A"));
        tw.step(1, kDt);
        EXPECT_EQ(hud->rivalText->text, Code::InGameUI::RivalLine(0, 1, 3, theirs.color, mark));
        field->ClearWordArea("enemy");
        tw.step(1, kDt);
        EXPECT_EQ(hud->rivalText->text, Code::InGameUI::RivalLine(0, 0, 3, theirs.color, mark));

        // The rival's first deliveries come before the player's, so any leak into the counter shows.
        size_t split = c.win ? c.theirs.size() : c.theirs.size() - 1;
        // In a loss the rival's last cube is held back, because it completes the word and ends the
        // round. For "loss with points" Q, Z, C and A go now and T follows after the player's
        // cubes.
        for (size_t i = 0; i < split; ++i)
            deliver(tw, theirs, c.theirs[i]);
        // The rival has delivered cubes by now, so anything but 0 here would be its points in the
        // player's counter.
        EXPECT_EQ(hud->pointText->text, "0");
        for (const char* l : c.mine)
            deliver(tw, mine, l);
        EXPECT_EQ(hud->pointText->text, std::to_string(c.points));
        if (!c.win) {
            // Two letters placed in both losses, C and A; the Q and Z of the first don't count
            // towards the word.
            EXPECT_EQ(hud->rivalText->text, Code::InGameUI::RivalLine(2, 0, 3, theirs.color, mark));
            deliver(tw, theirs, c.theirs.back());
            EXPECT_EQ(hud->pointText->text, std::to_string(c.points)) << "the rival's last letter";
        }
        ASSERT_EQ(Orvix::OrvixEvents::gameState, c.win ? GameState::Win : GameState::Fail);

        const auto& calls = tw.analytics().calls;
        ASSERT_FALSE(calls.empty());
        // The end of the round must be the newest call, with nothing reported after it. The check
        // for an empty list comes first because back() on an empty vector is undefined.
        EXPECT_EQ(calls.back().event, "game_finished");
        EXPECT_EQ(calls.back().complete, c.win);
        EXPECT_EQ(calls.back().score, c.points);

        Code::EndGameUI& end = endScreen(tw.scene());
        // Just past the two seconds the end screen waits before it opens.
        tw.advance(2.1, kDt);
        ASSERT_TRUE(end.endGameContent->activeSelf());
        ASSERT_TRUE(end.finisherText);
        // The line naming who finished is for losses only; after a win its object must be hidden.
        if (c.win) {
            EXPECT_FALSE(end.finisherText->gameObject().activeInHierarchy());
        } else {
            EXPECT_TRUE(end.finisherText->gameObject().activeInHierarchy());
            EXPECT_EQ(end.finisherText->text, Code::EndGameUI::FinisherLine("enemy", theirs.color));
        }
        // Now 2.7 s after the end: the first count is over and shows the right letters alone. One
        // second later the points for the other letters have been added.
        tw.advance(0.6, kDt);
        EXPECT_EQ(end.scoreText->text, std::to_string(mine.truePoint)) << "right letters first";
        tw.advance(1.0, kDt);
        EXPECT_EQ(end.scoreText->text, std::to_string(c.points));
    }
}

TEST(ScreensRound, TheFailScreenNamesTheFinisherByItsColourInThatColour) {
    struct Case {
        std::optional<Color> color;
        const char* player;
        const char* line;
    };
    // Channels are scaled by 255 and rounded: 0.92, 0.25, 0.2 gives 235, 64, 51, or EB4033. The
    // charcoal's 0.3 is lifted to 0.65, which is 166 or A6. Without a colour the line falls back
    // to the player's name in capitals, with no colour tag.
    const Case cases[] = {
        {Color{0.92f, 0.25f, 0.2f, 1}, "enemy", "<color=#EB4033>RED RIVAL</color> FINISHED FIRST"},
        {Color{0.62f, 0.3f, 0.88f, 1}, "rival2", "<color=#9E4DE0>PURPLE RIVAL</color> FINISHED FIRST"},
        {Color{0.98f, 0.5f, 0.12f, 1}, "rival3", "<color=#FA801F>ORANGE RIVAL</color> FINISHED FIRST"},
        {Color{0.2f, 0.45f, 0.95f, 1}, "rival7", "<color=#3373F2>BLUE RIVAL</color> FINISHED FIRST"},
        {Color{0.93f, 0.35f, 0.68f, 1}, "rival4", "<color=#ED59AD>PINK RIVAL</color> FINISHED FIRST"},
        // Too dark to read on the screen's backdrop as it is: lifted halfway to white.
        {Color{0.3f, 0.3f, 0.34f, 1}, "rival5", "<color=#A6A6AB>CHARCOAL RIVAL</color> FINISHED FIRST"},
        {std::nullopt, "rival6", "RIVAL6 FINISHED FIRST"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Code::EndGameUI::FinisherLine(c.player, c.color), c.line);
}

TEST(ScreensRound, TheMenuShowsTheQuestionAndPictureWithItsTitleClearOfTheBoardsInEitherOrientation) {
    struct Case {
        int width, height;
    };
    for (Case c : {Case{720, 1280}, Case{1280, 720}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        lxtest::TestWorld tw;
        // The screen and the UI system each hold a size of their own. Both are set before the
        // boot, so the scene is laid out for this shape from its first frame.
        auto& screen = tw.world().system<Screen>();
        screen.width = c.width;
        screen.height = c.height;
        tw.world().system<UiSystem>().screenSize = Vec2(float(c.width), float(c.height));
        tw.boot();
        tw.advance(1.0, kDt); // the camera settles on the layout
        auto* menu = tw.scene().findObjectOfType<Code::MainMenuUI>();
        auto* level = tw.scene().findObjectOfType<Code::Level>();
        ASSERT_TRUE(menu && level && menu->questionText && menu->qImage);
        // Compared with the level's own data, so the test holds whatever question the level asks.
        EXPECT_EQ(menu->questionText->text, level->question);
        EXPECT_EQ(menu->qImage->picture.path, level->image.path);

        Rect title = menu->levelText->gameObject().getComponent<RectTransform>()->screenRect();
        EXPECT_GE(title.min.x, 0.0f);
        EXPECT_LE(title.max().x, float(c.width));
        Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        int seen = 0;
        for (auto* b : tw.scene().findObjectsOfType<Code::WordArea>())
            for (auto& slot : b->slots()) {
                Vec3 p = cam->worldToScreenPoint(slot->transform().position());
                // A slot outside the view can't lie under the title, so it is left out of the
                // check.
                if (p.x < 0 || p.y < 0 || p.x > float(c.width) || p.y > float(c.height)) continue;
                ++seen;
                EXPECT_FALSE(title.contains(Vec2(p.x, p.y))) << b->playerName << " slot under the title";
            }
        // Without this the test would pass with no slot in view, as the loop would have checked
        // nothing.
        EXPECT_GT(seen, 0) << "the boards are in view";
    }
}

TEST(ScreensRound, ThePauseButtonIsNotOfferedOnceTheRoundHasEnded) {
    lxtest::TestWorld tw;
    bootAndStart(tw);
    GameObject* opener = tw.scene().find("TuningButton");
    ASSERT_NE(opener, nullptr);
    // Checked while the round runs, so that the hidden button below is a change and not how it
    // began.
    EXPECT_TRUE(opener->activeInHierarchy());
    auto fail = Orvix::DataContainer::Make();
    fail->Add("state", false);
    Orvix::OrvixEvents::EndGame(fail);
    tw.advance(2.1, kDt);
    EXPECT_FALSE(opener->activeInHierarchy());
    // The end screen must come up without leaving the game paused.
    EXPECT_EQ(tw.world().time().timeScale, 1);
}

TEST(ScreensRound, APlayedRoundEndsOnTheEndScreenAndNextLevelLoadsTheFollowingLevel) {
    lxtest::TestWorld tw;
    tw.boot();
    tw.step(1, kDt);
    EXPECT_EQ(menuLabel(tw.scene()), "LEVEL 1");
    EXPECT_EQ(loadedLevel(tw.scene()), "Level1");

    Code::Autoplay bot;
    bot.advanceAfter = 1e9; // the end screen's button moves on, not the bot
    Code::RoundResult result;
    bot.onRound = [&](const Code::RoundResult& r) { result = r; };
    // 60 x 240 = 14,400 frames, four minutes of game time, so a round that never ends fails the
    // test and does not hang it. The bot acts after each world step and can also stop the loop by
    // returning false.
    for (int i = 0; i < 60 * 240 && bot.roundsPlayed() == 0; ++i) {
        tw.step(1, kDt);
        if (!bot.step(tw.world())) break;
    }
    ASSERT_EQ(bot.roundsPlayed(), 1) << "the round did not end within four minutes of game time";

    Code::EndGameUI& end = endScreen(tw.scene());
    // The round has only just ended, and the opening delay has not yet run.
    EXPECT_FALSE(end.endGameContent->activeSelf());
    tw.advance(2.1, kDt);
    ASSERT_TRUE(end.endGameContent->activeSelf());
    // Checked against the bot's reported result, so the test holds whether the bot wins or loses.
    EXPECT_EQ(end.winGroup->activeSelf(), result.win);
    EXPECT_EQ(end.failGroup->activeSelf(), !result.win);
    auto* confetti = tw.scene().findObjectOfType<Confetti>();
    ASSERT_NE(confetti, nullptr);
    EXPECT_EQ(confetti->transform().child(0)->gameObject().activeSelf(), result.win);
    // 3.6 s after the end, when both counts have finished and the score is final.
    tw.advance(1.5, kDt);
    EXPECT_EQ(end.scoreText->text, std::to_string(result.playerScore));

    // Taken before the tap, so the check below sees one load and no more. The tap replaces the
    // scene, which is why the end screen is looked up again afterwards and "end" is not used.
    int loads = tw.world().sceneLoads();
    tapOn(tw, end.nextLevelButton->gameObject());
    tw.step(2, kDt);
    EXPECT_EQ(tw.world().sceneLoads(), loads + 1);
    // Level 1 was stored as 0, so moving on stores 1.
    EXPECT_EQ(savedLevelNo(), 1);
    EXPECT_EQ(loadedLevel(tw.scene()), "Level2");
    EXPECT_EQ(menuLabel(tw.scene()), "LEVEL 2");
    EXPECT_FALSE(endScreen(tw.scene()).endGameContent->activeSelf());
}

TEST(ScreensRound, AfterAFailureRetryReplaysTheLevelAndNextLevelStillAdvances) {
    struct Case {
        bool pressNext;
        int levelNo;
        const char* level;
    };
    // Both buttons load the scene once. Retry keeps the saved number at 0 and brings Level1 back;
    // next stores 1 and loads Level2 even though the round was lost.
    for (Case c : {Case{false, 0, "Level1"}, Case{true, 1, "Level2"}}) {
        lxtest::TestWorld tw;
        bootAndStart(tw);
        ASSERT_EQ(Orvix::OrvixEvents::gameState, GameState::Game);
        // The HUD's forced failure: "state" only, no scores.
        auto fail = Orvix::DataContainer::Make();
        fail->Add("state", false);
        Orvix::OrvixEvents::EndGame(fail);
        tw.advance(2.1, kDt);

        Code::EndGameUI& end = endScreen(tw.scene());
        ASSERT_TRUE(end.endGameContent->activeSelf());
        EXPECT_TRUE(end.failGroup->activeSelf());
        EXPECT_FALSE(end.winGroup->activeSelf());
        tw.advance(1.5, kDt);
        // With no scores in the event the count must settle on 0.
        EXPECT_EQ(end.scoreText->text, "0");

        int loads = tw.world().sceneLoads();
        tapOn(tw, c.pressNext ? end.nextLevelButton->gameObject() : end.retryButton->gameObject());
        tw.step(2, kDt);
        EXPECT_EQ(tw.world().sceneLoads(), loads + 1) << "next " << c.pressNext;
        EXPECT_EQ(savedLevelNo(), c.levelNo);
        EXPECT_EQ(loadedLevel(tw.scene()), c.level);
    }
}

TEST(ScreensRound, TheTuningButtonPausesWithoutStartingTheRoundAndCloseResumes) {
    lxtest::TestWorld tw;
    tw.boot();
    tw.step(2, kDt);
    GameObject* opener = tw.scene().find("TuningButton");
    ASSERT_NE(opener, nullptr);
    // Goes through a real touch, so the same press that opens the panel could also reach the menu.
    // The state check below shows that it does not start the round.
    tapOn(tw, *opener);
    GameObject* panel = tw.scene().find("TuningPanel");
    ASSERT_NE(panel, nullptr) << "the panel is open";
    EXPECT_EQ(tw.world().time().timeScale, 0);
    EXPECT_EQ(Orvix::OrvixEvents::gameState, GameState::Boot)
        << "a touch at the top does not start the round";
    auto* label = panel->transform().find("DampingText")->gameObject().getComponent<Text>();
    // rfind with position 0 tests only the start of the string, so the damping value itself is
    // left open.
    EXPECT_EQ(label->text.rfind("Damping: \n", 0), 0u) << label->text;

    // The time scale is 0 at this point, so the button must answer a touch while the game is
    // paused.
    tapOn(tw, panel->transform().find("CloseButton")->gameObject());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(tw.world().time().timeScale, 1);
}
