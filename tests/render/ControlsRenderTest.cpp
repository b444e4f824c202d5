// What the floating joystick, the tuning sliders and the player's ground ring look like on screen.
#include "tests/render/RenderFixture.h"
#include "tests/support/TestWorld.h"

#include "characters/Character.h"
#include "flow/DataBehaviour.h"
#include "platform/input/Joystick.h"
#include "platform/input/Touch.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GroundMarker.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "puzzle/Transporter.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

// A pixel is light when all three channels pass 100, so a strong single colour does not count. It
// serves both as a test of one pixel and as the predicate for counting a whole frame.
bool light(lxtest::Rgba p) {
    return p.r > 100 && p.g > 100 && p.b > 100;
}

} // namespace

TEST(ControlsRender, TheJoystickShowsWhileAFingerHoldsItAndGoesWhenTheFingerLifts) {
    lxtest::TestWorld tw;
    render::ensureContext();
    render::setScreenSize(tw.world(), 360, 640);
    auto* js = tw.scene().createObject("Joystick")->addComponent<Joystick>();
    // The factor is one half at 640 high, so the rim should cross the finger's row at 120 + 55 =
    // 175, the x probed for the knob.
    js->radius = 110; // 55 pixels at this height
    // This frame is used twice: it proves nothing light is there beforehand, and it gives the bare
    // background against which the faint fill is compared.
    lxtest::Frame before = lxtest::render(tw.world(), 360, 640);
    EXPECT_EQ(before.count(light), 0);

    // The step between down and move lets the stick take (120, 400) as its centre. Touches and
    // frame pixels both count y from the top, so the same numbers serve for both.
    input::touchDown(1, 120, 400);
    tw.step();
    input::touchMove(1, 250, 400); // beyond the radius: the knob stops on the rim
    tw.step();
    ASSERT_TRUE(js->held());
    lxtest::Frame held = lxtest::render(tw.world(), 360, 640);
    held.save("joystick-held");
    // 50 px out is just inside the 55 px rim. Left and above are probed because the knob has gone
    // to the right and cannot supply the light there.
    EXPECT_TRUE(light(held.at(120 - 50, 400))) << "the base's rim, around where the finger went down";
    EXPECT_TRUE(light(held.at(120, 400 - 50)));
    EXPECT_TRUE(light(held.at(175, 400))) << "the knob, on the rim toward the finger";
    EXPECT_LT(held.at(175, 400).r, 235) << "the knob is see-through too";
    lxtest::Rgba centre = held.at(120, 400);
    EXPECT_FALSE(light(centre)) << "see-through inside the base";
    EXPECT_GT(centre.r, before.at(120, 400).r) << "yet a faint fill shows the base";
    // The base reaches up to 400 - 55 = 345, so the top 300 rows are clear of it.
    EXPECT_EQ(held.count(0, 0, 360, 300, light), 0) << "nothing away from the stick";

    input::touchUp(1, 250, 400);
    tw.step();
    lxtest::Frame after = lxtest::render(tw.world(), 360, 640);
    EXPECT_EQ(after.count(light), 0);
}

TEST(ControlsRender, ASliderShowsATrackFilledUpToItsKnobAndTheKnobFollowsADrag) {
    lxtest::TestWorld tw;
    render::ensureContext();
    // At this size canvas units equal pixels, so the sizes below can be read straight as screen
    // coordinates.
    render::setScreenSize(tw.world(), 720, 1280);
    GameObject* canvas = tw.scene().createObject("Canvas");
    canvas->addComponent<Canvas>();
    GameObject* go = tw.scene().createObject("Slider", &canvas->transform());
    auto* rt = go->addComponent<RectTransform>();
    rt->sizeDelta = Vec2(400, 60); // x 160..560, y 610..670 from the top
    go->addComponent<Image>()->color = Color(0.8f, 0.1f, 0.1f, 1);
    auto* s = go->addComponent<Slider>();
    s->fillColor = Color(0.1f, 0.8f, 0.1f, 1);
    s->knobColor = Color(1, 1, 1, 1);
    s->setValue(0.25f);
    // The colours are kept far apart so that each part passes one test only: white fails both red
    // and green because its other channel is high.
    auto red = [](lxtest::Rgba p) { return p.r > 150 && p.g < 80; };
    auto green = [](lxtest::Rgba p) { return p.g > 150 && p.r < 80; };
    auto white = [](lxtest::Rgba p) { return p.r > 230 && p.g > 230 && p.b > 230; };

    lxtest::Frame f = lxtest::render(tw.world(), 720, 1280);
    f.save("slider");
    // The knob travels from 30 px inside one end of the rectangle to 30 px inside the other, 190
    // to 530, which leaves 340 of the 400 px.
    float knobX = s->knobCenter().x; // 190 + 340 * 0.25 = 275
    EXPECT_NEAR(knobX, 275, 0.5f);
    EXPECT_TRUE(white(f.at(int(knobX), 640))) << "the knob";
    EXPECT_TRUE(green(f.at(200, 640))) << "the filled part left of the knob";
    EXPECT_TRUE(red(f.at(450, 640))) << "the track right of the knob";
    EXPECT_FALSE(red(f.at(450, 615))) << "the track is a bar, not the whole rectangle";
    EXPECT_FALSE(green(f.at(200, 615)));

    // Grab the knob and drag it: it stays under the finger, and the value follows.
    input::touchDown(2, knobX, 640);
    tw.step();
    // The finger moves 170 px, half the travel, so the value goes from 0.25 to (445 - 190) / 340 =
    // 0.75.
    input::touchMove(2, 445, 640);
    tw.step();
    EXPECT_NEAR(s->value(), 0.75f, 1e-3f);
    EXPECT_NEAR(s->knobCenter().x, 445, 0.5f);
    input::touchUp(2, 445, 640);
    tw.step();
    lxtest::Frame g = lxtest::render(tw.world(), 720, 1280);
    EXPECT_TRUE(white(g.at(445, 640)));
    // x 400 lies between the old knob at 275 and the new one at 445, so it is green only if the
    // fill has followed the drag.
    EXPECT_TRUE(green(g.at(400, 640)));
    EXPECT_TRUE(red(g.at(540, 640)));
}

TEST(ControlsRender, ThePlayersRingShowsUnderAFullStackSeenFromBehind) {
    lxtest::TestWorld tw;
    render::ensureContext();
    render::setScreenSize(tw.world(), 360, 640);
    tw.boot();
    tw.step(2);
    // The runner is recognised by the marker among its children. The loop keeps the last match,
    // and the count below makes sure there is only one marker to find.
    Code::Character* player = nullptr;
    for (auto* r : tw.scene().findObjectsOfType<Code::Character>())
        if (r->getComponentInChildren<GroundMarker>()) player = r;
    ASSERT_TRUE(player) << "the player's runner carries a ground ring";
    EXPECT_EQ(tw.scene().findObjectsOfType<GroundMarker>().size(), 1u) << "only the player's";

    // An empty component is enough to reach the shared config, and through it the letter block
    // prefab.
    struct Probe : Orvix::DataBehaviour<> {};
    auto& cfg = tw.scene().createObject("Probe")->addComponent<Probe>()->Data().config;
    auto& t = *player->transporter;
    // Nothing here raises stackIndex itself: the loop ends because AddPart does, once every place
    // in transporterChilds is taken.
    while (size_t(t.stackIndex) < t.transporterChilds.size())
        t.AddPart(&tw.scene()
                       .instantiate(*cfg.letterBlockPrefab, player->transform().position() + Vec3(0, 0.5f, 0),
                                    Quat(1, 0, 0, 0))
                       ->transform());
    tw.advance(1.2);
    // Runner facing away from the camera, which looks down on it over the stack.
    tw.world().time().timeScale = 0;
    // Turned after time is stopped, so that movement running on game time does not turn the runner
    // back between the two pictures.
    player->transform().setRotation(Quat(1, 0, 0, 0));
    tw.step(20);
    Camera* cam = Camera::main();
    Vec3 feet = cam->worldToScreenPoint(player->transform().position());
    lxtest::Frame f = lxtest::render(tw.world(), 360, 640);
    f.save("ring-under-stack");
    // Screen points count y from the bottom and frame rows from the top, so a foot at y 240 is
    // looked for in row 400.
    int fx = int(feet.x), fy = 640 - int(feet.y);
    // The ring is what changes around the feet when it is switched off (the menu's text is there too).
    auto* marker = player->getComponentInChildren<GroundMarker>();
    // Zero alpha hides the ring while the marker stays in place; the saved colour is put back
    // after the second picture.
    Color shown = marker->color;
    marker->color.a = 0;
    lxtest::Frame bare = lxtest::render(tw.world(), 360, 640);
    marker->color = shown;
    // Counts pixels at least 41 green levels brighter with the ring, in a window of 60 x 40
    // clipped to the frame. More than 40 of those 2400 must qualify.
    int ring = 0;
    for (int y = std::max(fy - 20, 0); y < std::min(fy + 20, 640); ++y)
        for (int x = std::max(fx - 30, 0); x < std::min(fx + 30, 360); ++x)
            ring += f.at(x, y).g > bare.at(x, y).g + 40 ? 1 : 0;
    EXPECT_GT(ring, 40) << "the ring shows around the runner's feet";
    // The runner's body (blue) shows under its stack.
    int body = f.count(std::max(fx - 20, 0), std::max(fy - 40, 0), std::min(fx + 20, 360), fy,
                       [](lxtest::Rgba p) { return p.b > 150 && p.r < 120; });
    EXPECT_GT(body, 20) << "the runner is not hidden by its stack";
}
