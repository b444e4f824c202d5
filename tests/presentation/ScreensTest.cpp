// The screens around a round, built in code: menu, end screen, confetti, overlay.
#include "tests/support/TestWorld.h"

#include "flow/DataBehaviour.h"
#include "flow/InputHandler.h"
#include "flow/OrvixEvents.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/input/Touch.h"
#include "platform/services/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/Confetti.h"
#include "presentation/EndGameUI.h"
#include "presentation/GlobalUI.h"
#include "presentation/MainMenuUI.h"
#include "puzzle/Level.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using namespace lx;
using Orvix::DataContainer;
using Orvix::OrvixEvents;

namespace {

// A finer step than a 60 Hz frame, since the checks below sit close to the moments when something
// changes: 0.1 s is 14 steps.
constexpr float kDt = 1.0f / 140.0f;

// Counts the hub events the screens raise.
class EventProbe : public Component {
  public:
    int starts = 0, nextLevels = 0, restarts = 0;
    // The events belong to the hub and not to a scene object, so the probe signs on and off
    // together with its enabled state. Each Subscribe here needs its match in onDisable, or the
    // hub would keep a handler for a probe that is disabled or gone.
    void onEnable() override {
        OrvixEvents::OnStartGame.Subscribe(this, &EventProbe::OnStart);
        OrvixEvents::OnNextLevel.Subscribe(this, &EventProbe::OnNext);
        OrvixEvents::OnRestartGame.Subscribe(this, &EventProbe::OnRestart);
    }
    void onDisable() override {
        OrvixEvents::OnStartGame.Unsubscribe(this, &EventProbe::OnStart);
        OrvixEvents::OnNextLevel.Unsubscribe(this, &EventProbe::OnNext);
        OrvixEvents::OnRestartGame.Unsubscribe(this, &EventProbe::OnRestart);
    }
    // The handlers only count; what the event carries is not looked at.
    void OnStart(Orvix::DataContainerPtr) { ++starts; }
    void OnNext(Orvix::DataContainerPtr) { ++nextLevels; }
    void OnRestart(Orvix::DataContainerPtr) { ++restarts; }
};

// Reaches the shared configuration the way the screens do.
class ConfigAccess : public Orvix::DataBehaviour<> {};

Orvix::SOCodes::GameConfig& config(Scene& scene) {
    // A throwaway component is enough to reach the data, which the screens then read as well. A
    // change made through this reference is therefore seen by the screen under test.
    return scene.createObject("config")->addComponent<ConfigAccess>()->Data();
}

void saveLevelNo(int n) {
    // Takes the zero-based number, so 9 is the tenth level. The tests pass the same number to
    // BootGame, so the store and the event agree.
    SaveStore::get().save(Orvix::UserData::kKey, Orvix::UserData{n}.ToJson());
}

// Builds the data of an end event. Without scores the two keys are left out altogether, which is
// not the same as sending zeros.
Orvix::DataContainerPtr endOfRound(bool won, std::optional<std::pair<int, int>> scores) {
    auto c = DataContainer::Make();
    c->Add("state", won);
    if (scores)
        c->Add("trueScore", std::int32_t(scores->first)).Add("failScore", std::int32_t(scores->second));
    return c;
}

// --- menu -------------------------------------------------------------------------------

struct Menu {
    Code::MainMenuUI* ui = nullptr;
    GameObject* content = nullptr;
    Text* levelText = nullptr;
    EventProbe* probe = nullptr;
    Orvix::SOCodes::GameConfig* data = nullptr;

    explicit Menu(Scene& scene) {
        data = &config(scene);
        // The state and input record are put in a known condition before the menu exists, so it
        // can't pick up anything left in them.
        data->GameState(::GameState::Boot);
        data->userInput->SetDefaults();
        auto* capture = scene.createObject("input")->addComponent<Orvix::InputHandler>();
        capture->input = data->userInput;
        probe = scene.createObject("probe")->addComponent<EventProbe>();
        CodePrefab prefab("menu", [this](GameObject& root) {
            content = root.scene().createObject("content", &root.transform());
            levelText = content->addComponent<Text>();
            ui = root.addComponent<Code::MainMenuUI>();
            // The menu shows and hides this child object and not itself, so its own object stays
            // active and can go on hearing events.
            ui->mainMenuPrefab = content;
            ui->levelText = levelText;
        });
        scene.instantiate(prefab);
    }
};

// A finger tap at a viewport height (1 is the top of the screen), held for a frame.
void tapAtViewportY(lxtest::TestWorld& tw, float viewportY) {
    // Viewport heights grow upwards and touch positions downwards. On a 1280 px screen 0.7 becomes
    // 1280 - 896 = 384 px from the top.
    float h = float(World::current().system<TouchSystem>().screenSize().y);
    input::touchDown(7, 360, h - viewportY * h);
    tw.step(1, kDt);
    input::touchUp(7, 360, h - viewportY * h);
    // Time for the release and for anything the touch set off to be handled before the test looks.
    tw.step(2, kDt);
}

} // namespace

TEST(MainMenu, IsHiddenUntilBootThenShowsTheOneBasedLevel) {
    lxtest::TestWorld tw;
    Menu menu(tw.scene());
    // Building the menu must not show it; only the boot event does.
    EXPECT_FALSE(menu.content->activeSelf());
    // The number is zero-based, so 9 is shown as level 10.
    saveLevelNo(9);
    OrvixEvents::BootGame(Orvix::UserData{9});
    EXPECT_TRUE(menu.content->activeSelf());
    EXPECT_EQ(menu.levelText->text, "LEVEL 10");
    OrvixEvents::StartGame(DataContainer::Make());
    EXPECT_FALSE(menu.content->activeSelf());
}

TEST(MainMenu, StartsOnlyOnATouchBelowSevenTenthsWhileBooting) {
    struct Case {
        float y;
        ::GameState state;
        int starts;
    };
    // The limit itself doesn't count: 0.7 starts nothing, 0.69 does. The last two touches are low
    // enough and fail only because of the state.
    const Case cases[] = {
        {0.7f, ::GameState::Boot, 0},  {0.69f, ::GameState::Boot, 1}, {0.95f, ::GameState::Boot, 0},
        {0.05f, ::GameState::Boot, 1}, {0.2f, ::GameState::Game, 0},  {0.2f, ::GameState::Win, 0},
    };
    for (const Case& c : cases) {
        lxtest::TestWorld tw;
        Menu menu(tw.scene());
        saveLevelNo(0);
        OrvixEvents::BootGame(Orvix::UserData{0});
        tw.step(1, kDt);
        // Set after the boot event, so this is the state the tap meets.
        menu.data->GameState(c.state);
        tapAtViewportY(tw, c.y);
        // Shows that the touch was recorded where it was meant to be. A count of 0 then comes from
        // the menu's rule and not from a lost touch.
        EXPECT_NEAR(menu.data->userInput->fingerViewPortPoint.y, c.y, 1e-4f);
        EXPECT_EQ(menu.probe->starts, c.starts) << "viewport y " << c.y << ", state " << int(c.state);
    }
}

TEST(MainMenu, ATopTouchAfterALowOneDoesNotStartFromTheOldPosition) {
    // The record still holds the previous touch when a new finger goes down; the menu must judge the new one.
    lxtest::TestWorld tw;
    Menu menu(tw.scene());
    saveLevelNo(0);
    OrvixEvents::BootGame(Orvix::UserData{0});
    // A low point left in the record, which alone would be enough to start the round.
    menu.data->userInput->fingerViewPortPoint = Vec2(0.5f, 0.1f);
    tapAtViewportY(tw, 0.9f);
    EXPECT_EQ(menu.probe->starts, 0);
}

TEST(MainMenu, PlayButtonClickStartsEvenDuringTheRound) {
    lxtest::TestWorld tw;
    Menu menu(tw.scene());
    // The button asks neither for the booting state nor for a touch position, unlike a tap on the
    // screen.
    menu.data->GameState(::GameState::Game);
    menu.ui->PlayButtonClick();
    EXPECT_EQ(menu.probe->starts, 1);
}

// --- end screen -------------------------------------------------------------------------

namespace {

struct EndScreen {
    Code::EndGameUI* ui = nullptr;
    GameObject *content = nullptr, *winGroup = nullptr, *failGroup = nullptr;
    Text *score = nullptr, *word = nullptr;
    Image* picture = nullptr;
    Button *retry = nullptr, *next = nullptr;
    EventProbe* probe = nullptr;
    bool contentListenerRan = false;

    explicit EndScreen(Scene& scene, bool withLevel = true) {
        config(scene).GameState(::GameState::Game);
        probe = scene.createObject("probe")->addComponent<EventProbe>();
        if (withLevel) {
            auto* level = scene.createObject("level")->addComponent<Code::Level>();
            // The screen takes its word and picture from the level and not from the end event.
            level->targetWord = "ELEPHANT";
            level->image = Picture{"emoji:🐱"};
        }
        CodePrefab prefab("end", [this](GameObject& root) {
            Scene& s = root.scene();
            content = s.createObject("content", &root.transform());
            winGroup = s.createObject("win", &content->transform());
            failGroup = s.createObject("fail", &content->transform());
            score = s.createObject("score", &content->transform())->addComponent<Text>();
            word = s.createObject("word", &content->transform())->addComponent<Text>();
            picture = s.createObject("picture", &content->transform())->addComponent<Image>();
            // Each button sits in its own group, so retry shows only with the fail group and next
            // only with the win group.
            retry = s.createObject("retry", &failGroup->transform())->addComponent<Button>();
            next = s.createObject("next", &winGroup->transform())->addComponent<Button>();
            // What the content wired on its own must not survive.
            retry->addListener([this] { contentListenerRan = true; });
            next->addListener([this] { contentListenerRan = true; });
            // Added once the content is complete, so the references below point at finished
            // objects when the component starts working.
            ui = root.addComponent<Code::EndGameUI>();
            ui->endGameContent = content;
            ui->winGroup = winGroup;
            ui->failGroup = failGroup;
            ui->scoreText = score;
            ui->questionText = word;
            ui->answerImage = picture;
            ui->retryButton = retry;
            ui->nextLevelButton = next;
        });
        scene.instantiate(prefab);
        OrvixEvents::BootGame(Orvix::UserData{}); // clears the hub's one-end-per-boot latch
    }
};

} // namespace

TEST(EndScreen, OpensTwoSecondsAfterTheEndWithOnlyTheMatchingGroup) {
    for (bool won : {true, false}) {
        lxtest::TestWorld tw;
        EndScreen end(tw.scene());
        EXPECT_FALSE(end.content->activeSelf());
        // The round is over from here on, and the times below count from this call.
        OrvixEvents::EndGame(endOfRound(won, std::pair{10, 2}));
        EXPECT_EQ(end.picture->picture.path, "emoji:🐱") << "the picture is taken at the end event";
        // The checks at 1.95 s and 2.05 s close in on the two-second delay from both sides.
        tw.advance(1.95, kDt);
        EXPECT_FALSE(end.content->activeSelf()) << "won " << won;
        tw.advance(0.1, kDt);
        EXPECT_TRUE(end.content->activeSelf()) << "won " << won;
        EXPECT_EQ(end.winGroup->activeSelf(), won);
        EXPECT_EQ(end.failGroup->activeSelf(), !won);
    }
}

TEST(EndScreen, CountsTheRightLettersThenTheTotalAndTypesTheWord) {
    lxtest::TestWorld tw;
    EndScreen end(tw.scene());
    // 40 points for right letters and 3 for the others, so the count should rest at 40 and then go
    // on to 43.
    OrvixEvents::EndGame(endOfRound(true, std::pair{40, 3}));
    // A quarter of a second after opening, the first count must be under way: past 0 but not yet
    // at 40.
    tw.advance(2.25, kDt);
    int mid = std::stoi(end.score->text);
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 40);
    tw.advance(0.35, kDt); // 2.6 s: first counter done, second not begun
    EXPECT_EQ(end.score->text, "40");
    EXPECT_EQ(end.word->text, "");
    tw.advance(0.3, kDt); // 2.9 s: on its way to the total
    int onTheWay = std::stoi(end.score->text);
    // Both ends are allowed, because a value between 40 and 43 shown as a whole number may still
    // read 40 or already read 43.
    EXPECT_GE(onTheWay, 40);
    EXPECT_LE(onTheWay, 43);
    tw.advance(0.45, kDt); // 3.35 s
    EXPECT_EQ(end.score->text, "43");
    EXPECT_NE(end.word->text, "ELEPHANT");
    // Finding the shown text at position 0 of the word means it is a beginning of it. A few
    // letters such as "ELE" pass, while letters from the middle do not.
    EXPECT_EQ(std::string("ELEPHANT").rfind(end.word->text, 0), 0u)
        << "typed in from the start: " << end.word->text;
    tw.advance(0.5, kDt); // 3.85 s
    EXPECT_EQ(end.word->text, "ELEPHANT");
}

TEST(EndScreen, GroupsThousandsInTheScore) {
    lxtest::TestWorld tw;
    EndScreen end(tw.scene());
    // 1,200 + 34,567 = 35,767, so the separator has to appear in the sum. By 3.5 s both counts are
    // over.
    OrvixEvents::EndGame(endOfRound(true, std::pair{1200, 34567}));
    tw.advance(3.5, kDt);
    EXPECT_EQ(end.score->text, "35,767");
}

TEST(EndScreen, AFailureWithoutScoresShowsTheFailGroupWithZero) {
    lxtest::TestWorld tw;
    EndScreen end(tw.scene());
    // Only the "state" key is sent, so the screen has to cope without either score.
    OrvixEvents::EndGame(endOfRound(false, std::nullopt));
    tw.advance(3.5, kDt);
    EXPECT_TRUE(end.content->activeSelf());
    EXPECT_TRUE(end.failGroup->activeSelf());
    EXPECT_FALSE(end.winGroup->activeSelf());
    EXPECT_EQ(end.score->text, "0");
    EXPECT_EQ(end.word->text, "ELEPHANT");
    // Missing scores are an allowed case and must not be logged as an error.
    for (const LogLine& l : log::lines())
        EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST(EndScreen, ButtonsAreWiredOnceToRetryAndNextLevel) {
    lxtest::TestWorld tw;
    EndScreen end(tw.scene());
    // A loss, so that the retry button's group is the one on show.
    OrvixEvents::EndGame(endOfRound(false, std::pair{0, 0}));
    tw.advance(2.1, kDt);
    // Exactly one: the listener the content brought along is gone, and the screen's own has been
    // added a single time.
    EXPECT_EQ(end.retry->listenerCount(), 1u);
    end.retry->click();
    EXPECT_EQ(end.probe->restarts, 1);
    end.winGroup->setActive(true); // the next-level button is in the win group
    end.next->click();
    EXPECT_EQ(end.probe->nextLevels, 1);
    EXPECT_FALSE(end.contentListenerRan);
}

TEST(EndScreen, WithoutALevelInTheSceneTheEndEventFailsAndTheScreenStaysShut) {
    lxtest::TestWorld tw;
    EndScreen end(tw.scene(), /*withLevel=*/false);
    // The exception comes out of EndGame itself, so whoever raises the event sees the failure.
    EXPECT_THROW(OrvixEvents::EndGame(endOfRound(true, std::pair{1, 1})), std::runtime_error);
    // Well past the two-second delay, which shows that no opening was left scheduled when the
    // event failed.
    tw.advance(2.5, kDt);
    EXPECT_FALSE(end.content->activeSelf());
}

// --- confetti and overlay ---------------------------------------------------------------

TEST(Confetti, BurstsOnlyWhenTheRoundIsWon) {
    // A loss runs the same checks with the opposite answer, so the effect can't simply play at the
    // end of each round.
    for (bool won : {true, false}) {
        lxtest::TestWorld tw;
        // Opens the hub for an end event; it lets through one for each boot.
        OrvixEvents::BootGame(Orvix::UserData{});
        ParticleSystem* burst = nullptr;
        CodePrefab prefab("confetti", [&](GameObject& root) {
            root.addComponent<Confetti>();
            GameObject* effect = root.scene().createObject("effect", &root.transform());
            burst = effect->addComponent<ParticleSystem>();
            // The effect starts switched off, so finding it active later means the win switched it
            // on.
            effect->setActive(false);
        });
        tw.scene().instantiate(prefab);
        OrvixEvents::EndGame(endOfRound(won, std::pair{1, 0}));
        tw.step(1, kDt);
        EXPECT_EQ(burst->gameObject().activeSelf(), won);
        EXPECT_EQ(burst->bursts() > 0, won);
        EXPECT_EQ(burst->isPlaying(), won);
    }
}

TEST(GlobalUI, FadesTheOverlayInAndOutAfterTheirDelays) {
    lxtest::TestWorld tw;
    GameObject* go = tw.scene().createObject("overlay");
    Image* dark = go->addComponent<Image>();
    // Starts fully clear, so the first check can tell waiting from fading.
    dark->color.a = 0;
    auto* overlay = go->addComponent<Code::GlobalUI>();
    overlay->darkBg = dark;
    // The fade lasts 0.5 s and begins after 0.25 s. At 0.2 s nothing has changed, and at 0.8 s it
    // is over, having ended at 0.75 s.
    overlay->Blackout(0.5f, 0.25f);
    tw.advance(0.2, kDt);
    EXPECT_FLOAT_EQ(dark->color.a, 0);
    tw.advance(0.6, kDt);
    EXPECT_FLOAT_EQ(dark->color.a, 1);
    // No delay this time, and 0.4 s to clear. At 0.2 s the overlay is partly faded, and at 0.5 s
    // it is fully clear.
    overlay->Whiteout(0.4f, 0);
    tw.advance(0.2, kDt);
    EXPECT_GT(dark->color.a, 0);
    EXPECT_LT(dark->color.a, 1);
    tw.advance(0.3, kDt);
    EXPECT_FLOAT_EQ(dark->color.a, 0);
}
