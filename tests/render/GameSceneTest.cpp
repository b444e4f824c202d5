/*
 * Boots the game in a fresh test world for each test and checks the outcome: the camera has its
 * configured pitch and holds the rig's targets in view, and a rendered frame shows ground with no
 * errors logged.
 */
#include "tests/render/RenderFixture.h"
#include "tests/support/TestWorld.h"

#include "flow/CameraSetting.h"
#include "platform/content/Content.h"
#include "platform/graphics/CameraRig.h"

#include <gtest/gtest.h>

using namespace lx;

TEST(GameScene, TheBaseSceneCameraGlidesToItsSettingAndKeepsTheFieldInView) {
    lxtest::TestWorld tw;
    tw.boot();
    // Gives the glide time to finish, since the pitch is compared with its final value.
    tw.advance(1.2);
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    auto* rig = cam->gameObject().getComponent<CameraRig>();
    ASSERT_TRUE(rig);
    auto setting = Content::get().load<Orvix::SOCodes::CameraSetting>("CameraSetting");
    EXPECT_FLOAT_EQ(rig->pitch, setting->pitch);
    EXPECT_TRUE(cam->rendersDepth());
    ASSERT_GE(rig->targetPoints().size(), 4u);
    for (Vec3 p : rig->targetPoints()) {
        // Viewport coordinates run from 0 to 1 across the view, whatever its size in pixels.
        Vec3 v = cam->screenToViewportPoint(cam->worldToScreenPoint(p));
        EXPECT_GT(v.x, 0);
        EXPECT_LT(v.x, 1);
        EXPECT_GT(v.y, 0);
        EXPECT_LT(v.y, 1);
    }
}

TEST(GameScene, TheBootedGameRendersWithoutErrors) {
    lxtest::TestWorld tw;
    tw.boot();
    auto f = lxtest::render(tw.world(), 180, 320, 3);
    for (auto& l : log::lines())
        EXPECT_NE(l.level, LogLevel::Error) << l.text;
    // Not a blank frame: the ground shows under the menu.
    int ground = f.count([](lxtest::Rgba c) { return c.g > c.r && c.g > c.b; });
    if (ground == 0) f.save("booted");
    EXPECT_GT(ground, 0);
}
