// The tuning panel and the drag-to-move control it tunes.
#include "tests/support/TestWorld.h"

#include "platform/input/DragMove.h"
#include "platform/input/Touch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "presentation/OrvixControlPanel.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

// One frame at 60 steps a second. A drag of 10 moves takes 12 of these with its press and release,
// 0.2 s in all.
constexpr float kDt = 1.0f / 60.0f;

// Sets up a closed panel wired to one drag control. The control is made first because the prefab's
// callback hands it to the panel, and the callback fills this struct's pointers through the
// captured this.
struct Panel {
    DragMove* drag = nullptr;
    OrvixControlPanel* panel = nullptr;
    Slider *sensitivity = nullptr, *damping = nullptr, *inertia = nullptr;
    Text *sensitivityText = nullptr, *dampingText = nullptr, *inertiaText = nullptr;

    explicit Panel(Scene& scene) {
        drag = scene.createObject("puck")->addComponent<DragMove>();
        // Three different values, so a slider or label wired to the wrong setting shows up as a
        // wrong number.
        drag->sensitivity = 1.25f;
        drag->damping = 0.5f;
        drag->inertia = 12;
        CodePrefab prefab("panel", [this](GameObject& root) {
            Scene& s = root.scene();
            auto slider = [&](const char* name) {
                Slider* sl = s.createObject(name, &root.transform())->addComponent<Slider>();
                // The range takes in each value the tests use, from 0.5 to 12, with none of them
                // at an end.
                sl->minValue = 0;
                sl->maxValue = 20;
                return sl;
            };
            auto label = [&](const char* name) {
                return s.createObject(name, &root.transform())->addComponent<Text>();
            };
            sensitivity = slider("sensitivity");
            damping = slider("damping");
            inertia = slider("inertia");
            sensitivityText = label("sensitivityText");
            dampingText = label("dampingText");
            inertiaText = label("inertiaText");
            // Added after the sliders and labels exist, so its references can be filled at once.
            panel = root.addComponent<OrvixControlPanel>();
            panel->targetTranslate = drag;
            panel->sensitivitySlider = sensitivity;
            panel->dampingSlider = damping;
            panel->inertiaSlider = inertia;
            panel->sensitivityText = sensitivityText;
            panel->dampingText = dampingText;
            panel->inertiaText = inertiaText;
            // Leaves the panel closed, which is the state the tests open it from.
            root.setActive(false);
        });
        scene.instantiate(prefab);
    }
};

} // namespace

TEST(ControlPanel, OpeningPausesAndShowsTheDragControlsValuesInTheFirstFrame) {
    lxtest::TestWorld tw;
    Panel p(tw.scene());
    EXPECT_FALSE(p.panel->gameObject().activeSelf());
    p.panel->TellumPanelClick();
    EXPECT_TRUE(p.panel->gameObject().activeSelf());
    EXPECT_EQ(tw.world().time().timeScale, 0);
    // This frame runs with the time scale at 0, so filling the sliders must not depend on game
    // time passing.
    tw.step(1, kDt);
    EXPECT_FLOAT_EQ(p.sensitivity->value(), 1.25f);
    EXPECT_FLOAT_EQ(p.damping->value(), 0.5f);
    EXPECT_FLOAT_EQ(p.inertia->value(), 12);
    // The match is exact, down to the space before the line break and the number without trailing
    // zeros.
    EXPECT_EQ(p.dampingText->text, "Damping: \n0.5");
    EXPECT_EQ(p.sensitivityText->text, "Senstvty: \n1.25");
    EXPECT_EQ(p.inertiaText->text, "Inertia: \n12");
}

TEST(ControlPanel, MovingASliderRetunesTheDragControlInTheSameFrame) {
    lxtest::TestWorld tw;
    Panel p(tw.scene());
    p.panel->TellumPanelClick();
    tw.step(1, kDt);
    // The step before has already loaded the control's own values into the sliders. These writes
    // are therefore the user's change, and one more step must carry them the other way, into the
    // control.
    p.damping->setValue(3);
    p.sensitivity->setValue(0.75f);
    tw.step(1, kDt);
    EXPECT_FLOAT_EQ(p.drag->damping, 3);
    EXPECT_FLOAT_EQ(p.drag->sensitivity, 0.75f);
    EXPECT_FLOAT_EQ(p.panel->damping, 3);
    EXPECT_EQ(p.dampingText->text, "Damping: \n3");
}

TEST(ControlPanel, ClosingHidesAndResumesAtNormalSpeedWhateverTheScaleWas) {
    // Closing sets the scale to 1 and does not restore the earlier one: 0.25 before opening still
    // ends as 1, and so does 0.
    for (float before : {1.0f, 0.0f, 0.25f}) {
        lxtest::TestWorld tw;
        Panel p(tw.scene());
        tw.world().time().timeScale = before;
        p.panel->TellumPanelClick();
        tw.step(1, kDt);
        EXPECT_EQ(tw.world().time().timeScale, 0);
        p.panel->CloseButton();
        EXPECT_FALSE(p.panel->gameObject().activeSelf());
        EXPECT_EQ(tw.world().time().timeScale, 1) << "scale before opening " << before;
    }
}

TEST(ControlPanel, WritesNumbersInTheirShortestGeneralForm) {
    // Whole numbers lose their decimals, and values a float can't hold exactly, such as 0.1 and
    // 2.675, still print as they were written.
    const std::pair<float, const char*> cases[] = {
        {0.5f, "0.5"}, {12.0f, "12"}, {1.25f, "1.25"},   {0.1f, "0.1"},
        {0.0f, "0"},   {-3.0f, "-3"}, {2.675f, "2.675"},
    };
    for (auto& [value, text] : cases)
        EXPECT_EQ(OrvixControlPanel::FormatNumber(value), text) << value;
}

// --- drag-to-move -----------------------------------------------------------------------

namespace {

// Window pixels, top-left origin, on the default 720 x 1280 screen.
void drag(lxtest::TestWorld& tw, Vec2 from, Vec2 by, int frames) {
    // Press, moves and release each get a frame of their own, so the control sees them one after
    // another.
    input::touchDown(1, from.x, from.y);
    tw.step(1, kDt);
    for (int i = 1; i <= frames; ++i) {
        // Worked out from the start point and not added up, so the last move lands on the end
        // point. From (300, 600) by (200, -100) in 10 frames, move 5 is at (400, 550).
        Vec2 at = from + by * (float(i) / float(frames));
        input::touchMove(1, at.x, at.y);
        tw.step(1, kDt);
    }
    // The finger lifts where the last move left it, so the release adds no travel.
    Vec2 end = from + by;
    input::touchUp(1, end.x, end.y);
    tw.step(1, kDt);
}

} // namespace

TEST(DragMove, FollowsTheFingerScaledBySensitivityOnItsAxes) {
    lxtest::TestWorld tw;
    auto* mover = tw.scene().createObject("mover")->addComponent<DragMove>();
    // World units per pixel: 200 px across gives x = 2, and 100 px up gives 1 on the vertical
    // axis.
    mover->sensitivity = 0.01f;
    mover->inertia = 0;
    // Vertical drags go to z here, which is why y must stay at 0 below.
    mover->verticalAxis = Vec3(0, 0, 1);
    // Right 200 px and up 100 px on the screen (window y goes down).
    drag(tw, Vec2(300, 600), Vec2(200, -100), 10);
    Vec3 p = mover->transform().position();
    EXPECT_NEAR(p.x, 2.0f, 1e-4f);
    EXPECT_NEAR(p.z, 1.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    tw.step(30, kDt);
    EXPECT_NEAR(mover->transform().position().x, 2.0f, 1e-4f) << "no inertia: stops when the finger lifts";
    EXPECT_FALSE(mover->dragging());
}

TEST(DragMove, CoastsWithInertiaAndDampingSlowsItDown) {
    // The x distance covered after the finger lifts, and the speed half a second into that time.
    struct Result {
        float coast;
        float speedAfterHalfASecond;
    };
    auto run = [](float inertia, float damping) {
        lxtest::TestWorld tw;
        auto* mover = tw.scene().createObject("mover")->addComponent<DragMove>();
        mover->sensitivity = 0.01f;
        mover->inertia = inertia;
        mover->damping = damping;
        // 300 px in 6 frames is 50 px or 0.5 units a frame, about 30 units a second at the moment
        // of release.
        drag(tw, Vec2(100, 600), Vec2(300, 0), 6);
        // Read after the frame that handles the release, so only later movement counts as
        // coasting.
        float released = mover->transform().position().x;
        tw.advance(0.5, kDt);
        float speed = mover->velocity().x;
        tw.advance(3, kDt);
        return Result{mover->transform().position().x - released, speed};
    };
    // Each comparison changes one setting: the first three differ in inertia at damping 4, the
    // last two in damping at inertia 1.
    Result none = run(0, 4), some = run(0.5f, 4), full = run(1, 4), heavy = run(1, 12);
    EXPECT_FLOAT_EQ(none.coast, 0);
    EXPECT_GT(some.coast, 0.01f);
    EXPECT_GT(full.coast, some.coast);
    EXPECT_LT(heavy.coast, full.coast);
    EXPECT_LT(heavy.speedAfterHalfASecond, full.speedAfterHalfASecond);
    EXPECT_GT(full.speedAfterHalfASecond, 0);
}

TEST(DragMove, CoastingStopsWhileTheGameIsPaused) {
    lxtest::TestWorld tw;
    auto* mover = tw.scene().createObject("mover")->addComponent<DragMove>();
    // Full inertia with light damping would carry the object on for a while, so standing still can
    // only come from the pause.
    mover->inertia = 1;
    mover->damping = 1;
    drag(tw, Vec2(100, 600), Vec2(300, 0), 6);
    tw.world().time().timeScale = 0;
    float at = mover->transform().position().x;
    tw.step(20, kDt);
    EXPECT_FLOAT_EQ(mover->transform().position().x, at);
}

TEST(DragMove, AFingerThatLandsOnAControlLeavesTheObjectAlone) {
    lxtest::TestWorld tw;
    GameObject* canvas = tw.scene().createObject("canvas");
    canvas->addComponent<Canvas>();
    GameObject* buttonGo = tw.scene().createObject("button", &canvas->transform());
    // Centred on the 720 x 1280 screen, the button covers x from 260 to 460 and y from 540 to 740.
    buttonGo->addComponent<RectTransform>()->sizeDelta = Vec2(200, 200);
    buttonGo->addComponent<Image>();
    buttonGo->addComponent<Button>();
    auto* mover = tw.scene().createObject("mover")->addComponent<DragMove>();
    mover->inertia = 0;
    // The finger ends at x = 610, well off the button, and the object must still not move: where
    // the touch landed decides for the whole drag.
    drag(tw, Vec2(360, 640), Vec2(250, 0), 5); // starts on the button in the middle of the screen
    EXPECT_FLOAT_EQ(mover->transform().position().x, 0);
    drag(tw, Vec2(100, 200), Vec2(250, 0), 5); // starts on bare screen
    // Sensitivity is left at its default, and 2.5 units for 250 px means 0.01 a pixel.
    EXPECT_NEAR(mover->transform().position().x, 2.5f, 1e-4f);
}
