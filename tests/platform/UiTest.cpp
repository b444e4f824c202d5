/*
 * Checks canvas scaling, rectangle layout and pointer input by building small UI trees in a test
 * world and comparing exact numbers. The fixture sets up one canvas, and a helper places
 * rectangles from its centre. Input tests pass positions straight to the ui pointer calls, then
 * read tints or what listeners recorded. No test steps the world, so results must be right as soon
 * as a call returns.
 */
#include "tests/support/TestWorld.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

struct UiTest : ::testing::Test {
    lxtest::TestWorld tw;
    GameObject* canvasObj = nullptr;
    Canvas* canvas = nullptr;
    UiTest() {
        // The screen size sits in the shared UI system and some tests change it, so it is set
        // again for each test.
        ui::system().screenSize = Vec2(720, 1280);
        canvasObj = tw.scene().createObject("Canvas");
        canvas = canvasObj->addComponent<Canvas>();
    }
    // A rectangle at the canvas centre + offset, of the given size, optionally with an image.
    GameObject* rect(const char* name, Vec2 pos, Vec2 size, Transform* parent = nullptr, bool image = true) {
        GameObject* g = tw.scene().createObject(name, parent ? parent : &canvasObj->transform());
        auto* r = g->addComponent<RectTransform>();
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        if (image) g->addComponent<Image>();
        return g;
    }
};

TEST_F(UiTest, CanvasScalesBetweenWidthAndHeightMatches) {
    // The scales fit a 720x1280 design size. 1440x1280 is twice as wide but no higher, so match 0
    // gives 2, match 1 gives 1, and 0.5 gives the geometric mean, sqrt(2 * 1) = 1.41421, not 1.5.
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    } cases[] = {{{720, 1280}, 0.5f, 1.0f},
                 {{1440, 2560}, 0.5f, 2.0f},
                 {{1440, 1280}, 0.0f, 2.0f},
                 {{1440, 1280}, 1.0f, 1.0f},
                 {{1440, 1280}, 0.5f, 1.41421f}};
    for (auto& c : cases) {
        ui::system().screenSize = c.screen;
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " " << c.match;
    }
}

TEST_F(UiTest, RectanglesAnchorToTheirParentAndScaleAboutTheirPivot) {
    // Stretched over the top strip, 20 units in from each side.
    GameObject* bar = rect("Bar", {0, -10}, {-40, 100});
    auto* br = bar->getComponent<RectTransform>();
    br->anchorMin = {0, 1};
    br->anchorMax = {1, 1};
    br->pivot = {0.5f, 1};
    // The width is 720 - 40 = 680 and the pivot lies at (360, 1280 - 10), so the lower-left corner
    // is (360 - 340, 1270 - 100) = (20, 1170).
    EXPECT_EQ(br->canvasRect(), (Rect{{20, 1170}, {680, 100}}));
    // A child in the bar's lower-left corner.
    GameObject* dot = rect("Dot", {5, 5}, {10, 10}, &bar->transform());
    auto* dr = dot->getComponent<RectTransform>();
    dr->anchorMin = dr->anchorMax = {0, 0};
    dr->pivot = {0, 0};
    EXPECT_EQ(dr->canvasRect(), (Rect{{25, 1175}, {10, 10}}));
    // The pivot is the lower-left corner, so doubling the size leaves (25, 1175) in place.
    dot->transform().setLocalScale(Vec3(2));
    EXPECT_EQ(dr->canvasRect(), (Rect{{25, 1175}, {20, 20}}));
    // Doubling the screen both ways gives scale 2 at any match value, so screenRect doubles each
    // number of canvasRect.
    ui::system().screenSize = Vec2(1440, 2560);
    EXPECT_EQ(dr->screenRect(), (Rect{{50, 2350}, {40, 40}}));
}

TEST_F(UiTest, ClickGoesToTheTopmostButtonAndNeedsTheReleaseOverIt) {
    GameObject* under = rect("Under", {0, 0}, {200, 200});
    // A later sibling lies on top, so this one hides the middle 100x100 of the other.
    GameObject* over = rect("Over", {0, 0}, {100, 100});
    int underClicks = 0, overClicks = 0;
    under->addComponent<Button>()->addListener([&] { ++underClicks; });
    over->addComponent<Button>()->addListener([&] { ++overClicks; });
    Vec2 centre(360, 640);
    EXPECT_TRUE(ui::pointerDown(centre));
    ui::pointerUp(centre);
    EXPECT_EQ(overClicks, 1);
    EXPECT_EQ(underClicks, 0);
    // Only the lower button is under this point.
    ui::pointerDown(centre + Vec2(80, 0));
    ui::pointerUp(centre + Vec2(80, 0));
    EXPECT_EQ(underClicks, 1);
    // Pressed on one, released off it: no click.
    ui::pointerDown(centre);
    ui::pointerUp(centre + Vec2(300, 0));
    EXPECT_EQ(overClicks, 1);
    EXPECT_FALSE(ui::pointerDown(Vec2(5, 5)));
}

TEST_F(UiTest, HigherSortOrderCanvasIsHitBeforeALaterOne) {
    // Both buttons cover the same square, so only sort order 10 against 0 puts this canvas first,
    // although the other is created later.
    canvas->sortOrder = 10;
    int front = 0, back = 0;
    rect("Front", {0, 0}, {100, 100})->addComponent<Button>()->addListener([&] { ++front; });
    GameObject* later = tw.scene().createObject("LaterCanvas");
    later->addComponent<Canvas>()->sortOrder = 0;
    rect("Back", {0, 0}, {100, 100}, &later->transform())->addComponent<Button>()->addListener([&] {
        ++back;
    });
    ui::pointerDown({360, 640});
    ui::pointerUp({360, 640});
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
}

TEST_F(UiTest, ButtonListenersCanBeRemovedOneByOneOrAllAndRespectInteractable) {
    auto* b = rect("B", {0, 0}, {100, 100})->addComponent<Button>();
    std::string calls;
    auto a = b->addListener([&] { calls += "a"; });
    b->addListener([&] { calls += "b"; });
    // The first click adds "ab" and the one after removing a adds "b". Clicks while not
    // interactable or not enabled add nothing, and the last reaches only c, giving "abbc".
    b->click();
    EXPECT_TRUE(b->removeListener(a));
    EXPECT_FALSE(b->removeListener(a));
    b->click();
    b->interactable = false;
    b->click();
    ui::pointerDown({360, 640});
    ui::pointerUp({360, 640});
    b->interactable = true;
    b->removeAllListeners();
    b->addListener([&] { calls += "c"; });
    b->setEnabled(false);
    b->click();
    b->setEnabled(true);
    b->click();
    EXPECT_EQ(calls, "abbc");
}

TEST_F(UiTest, ColorTintShowsThePressWhileNoneLeavesTheLookAlone) {
    auto* b = rect("B", {0, 0}, {100, 100})->addComponent<Button>();
    ui::pointerDown({360, 640});
    EXPECT_EQ(b->tint(), b->pressedColor);
    ui::pointerUp({360, 640});
    EXPECT_EQ(b->tint(), b->normalColor);
    b->transition = ButtonTransition::None;
    ui::pointerDown({360, 640});
    EXPECT_EQ(b->tint(), Color::white());
}

TEST_F(UiTest, SliderFollowsTheDragInsideItsRangeAndNotifiesChanges) {
    // The track spans x = 160 to 560. The press at 160 means 0, the value already held, so it
    // gives no notice; 360 means 5, 361 gives 5.025 and rounds to 5, and 2000 is clamped to 10.
    auto* s = rect("S", {0, 0}, {400, 40})->addComponent<Slider>();
    s->minValue = 0;
    s->maxValue = 10;
    s->wholeNumbers = true;
    std::vector<float> seen;
    s->addListener([&](float v) { seen.push_back(v); });
    ui::pointerDown({160, 640}); // left edge
    ui::pointerMove({360, 640});
    ui::pointerMove({361, 640}); // same whole number: no notice
    ui::pointerMove({2000, 640});
    ui::pointerUp({2000, 640});
    EXPECT_EQ(seen, (std::vector<float>{5, 10}));
    // Setting from code is clamped and notifies too: -3 becomes 0.
    s->setValue(-3);
    EXPECT_EQ(s->value(), 0);
    EXPECT_EQ(seen.back(), 0);
}

} // namespace
