/*
 * Checks how a camera rig places its camera so that a set of targets stays on screen, and how the
 * rig's numbers glide to those of a camera setting. The early tests build a bare scene through
 * makeRig, step the world, then read the camera's position or project points back to the screen.
 * The last two boot the whole game instead and follow one fixed board in pixels, at two frame
 * rates. Tests work in a TestWorld of their own and must step or advance it before reading
 * results, since the components do their work as time runs. Screen size is global, so changing it
 * alters the framing of the next step.
 */
#include "tests/support/TestWorld.h"

#include "characters/Autoplay.h"
#include "characters/UserController.h"
#include "flow/CameraSetting.h"
#include "flow/OrvixEvents.h"
#include "platform/content/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/CameraRig.h"
#include "platform/graphics/Screen.h"
#include "platform/input/Joystick.h"
#include "platform/render/Offscreen.h"
#include "presentation/CameraController.h"
#include "presentation/DepthTexture.h"
#include "presentation/MultiTargetExtensions.h"
#include "puzzle/WordArea.h"

#include <gtest/gtest.h>

#include <array>

using namespace lx;
using Orvix::SOCodes::CameraSetting;

namespace {

// Both overloads must list the eight numbers in the same order, because the tests compare rig and
// setting index by index. Index 3 is paddingDown in each, for example.
std::array<float, 8> numbers(const CameraRig& r) {
    return {r.pitch,     r.yaw,         r.roll,         r.paddingDown,
            r.paddingUp, r.paddingLeft, r.paddingRight, r.moveSmoothTime};
}
std::array<float, 8> numbers(const CameraSetting& s) {
    return {s.pitch,     s.yaw,         s.roll,         s.paddingDown,
            s.paddingUp, s.paddingLeft, s.paddingRight, s.moveSmoothTime};
}

// The pointers are borrowed from the scene that made the objects, so a RigScene must not be used
// after its TestWorld is gone.
struct RigScene {
    GameObject* go;
    Camera* camera;
    CameraRig* rig;
    std::vector<GameObject*> targets;
};

// Smoothing is switched off so that a step puts the camera straight at its framing; a test that
// wants a glide sets moveSmoothTime itself afterwards. With an empty position list the rig has no
// explicit targets and depends on targetTag or targetComponent.
RigScene makeRig(Scene& scene, std::vector<Vec3> targetPositions) {
    RigScene r;
    r.go = scene.createObject("Rig");
    r.camera = r.go->addComponent<Camera>();
    r.rig = r.go->addComponent<CameraRig>();
    r.rig->moveSmoothTime = 0;
    for (Vec3 p : targetPositions) {
        auto* t = scene.createObject("Target");
        t->transform().setPosition(p);
        r.rig->targets.emplace_back(&t->transform());
        r.targets.push_back(t);
    }
    return r;
}

// Every target, grown by `margin` in the view plane, projects inside the viewport.
void expectInView(const RigScene& r, float margin = 0) {
    // Turning the offsets by the camera's rotation moves each probe point along the screen's own
    // right and up, so the margin is measured across the view and leaves the depth unchanged,
    // whatever the pitch.
    Quat rot = r.go->transform().rotation();
    for (auto* t : r.targets)
        for (Vec3 d : {Vec3(-1, 0, 0), Vec3(1, 0, 0), Vec3(0, -1, 0), Vec3(0, 1, 0)}) {
            Vec3 s = r.camera->worldToScreenPoint(t->transform().position() + rot * d * margin);
            Vec3 v = r.camera->screenToViewportPoint(s);
            // The viewport runs from 0 to 1 on both axes. The extra 0.001 absorbs rounding when a
            // padded target lies exactly on the edge.
            EXPECT_GE(v.x, -0.001f);
            EXPECT_LE(v.x, 1.001f);
            EXPECT_GE(v.y, -0.001f);
            EXPECT_LE(v.y, 1.001f);
            EXPECT_GT(s.z, 0) << "in front of the camera";
        }
}

} // namespace

TEST(CameraRig, FramesEveryTargetWithItsPaddingsOnAPortraitScreen) {
    lxtest::TestWorld tw;
    auto r =
        makeRig(tw.scene(), {Vec3(-4.5f, 0, -7), Vec3(4.5f, 0, -7), Vec3(-4.5f, 0, 7), Vec3(4.5f, 0, 7)});
    r.rig->pitch = 55;
    r.rig->paddingLeft = r.rig->paddingRight = r.rig->paddingUp = r.rig->paddingDown = 1;
    tw.step(2);
    EXPECT_NEAR(r.go->transform().eulerAngles().x, 55, 0.01f);
    expectInView(r, 1);
    // The framing is tight on one axis: some padded target touches an edge of the screen.
    float widest = 0;
    // Takes the bare target positions, without their padding, and measures the distance from the
    // screen centre, where 0.5 is the edge. A target at v.x = 0.92 gives 0.42, which passes; the
    // remaining gap is room for the padding of 1.
    for (auto* t : r.targets) {
        Vec3 v = r.camera->screenToViewportPoint(r.camera->worldToScreenPoint(t->transform().position()));
        widest = std::max({widest, std::abs(v.x - 0.5f), std::abs(v.y - 0.5f)});
    }
    EXPECT_GT(widest, 0.4f);

    // A wider screen moves the camera closer: the width no longer limits the framing.
    float portrait = glm::length(r.go->transform().position());
    Screen::get().width = 1280;
    Screen::get().height = 720;
    tw.step(1);
    expectInView(r, 1);
    EXPECT_LT(glm::length(r.go->transform().position()), portrait);
}

TEST(CameraRig, SmoothsTowardsItsFramingAndSnapsWithZeroSmoothTime) {
    lxtest::TestWorld tw;
    auto r = makeRig(tw.scene(), {Vec3(0), Vec3(2, 0, 2)});
    tw.step(1);
    Vec3 framed = r.go->transform().position();
    // Set only after the first step, so the rig starts at rest in its framing and the movement
    // that follows comes from the moved target alone.
    r.rig->moveSmoothTime = 0.5f;
    r.targets[1]->transform().setPosition(Vec3(20, 0, 20));
    tw.step(1);
    Vec3 after1 = r.go->transform().position();
    // Asks the rig for its unsmoothed framing of the new positions, giving a fixed goal to measure
    // the smoothed camera against.
    Vec3 goal = r.rig->framedPosition(r.rig->targetPoints(), r.camera->fieldOfView, Screen::get().aspect());
    EXPECT_GT(glm::length(after1 - framed), 0.0f) << "starts moving";
    EXPECT_GT(glm::length(goal - after1), 1.0f) << "but does not jump";
    // Four seconds is eight times the smoothing time, enough for the remaining distance to shrink
    // below 0.05.
    tw.advance(4);
    EXPECT_LT(glm::length(goal - r.go->transform().position()), 0.05f);
}

TEST(CameraRig, KeepsObjectsFoundByTagOrComponentTypeAndIgnoresInactiveOnes) {
    lxtest::TestWorld tw;
    auto r = makeRig(tw.scene(), {});
    r.rig->targetTag = "Runner";
    auto* a = tw.scene().createObject("A");
    a->setTag("Runner");
    a->transform().setPosition(Vec3(3, 0, 0));
    auto* b = tw.scene().createObject("B");
    b->setTag("Runner");
    b->transform().setPosition(Vec3(-3, 0, 4));
    b->setActive(false);
    EXPECT_EQ(r.rig->targetPoints().size(), 1u);
    // The tag is cleared first so that A no longer counts. The only Camera in this scene sits on
    // the rig's own object, hence one point at the rig's position.
    r.rig->targetTag.clear();
    r.rig->targetComponent = "Camera";
    ASSERT_EQ(r.rig->targetPoints().size(), 1u);
    EXPECT_EQ(r.rig->targetPoints()[0], r.go->transform().position());
}

TEST(CameraRig, SeesTaggedObjectsThatAppearMoveOrChangeTagBetweenFrames) {
    lxtest::TestWorld tw;
    auto r = makeRig(tw.scene(), {});
    r.rig->targetTag = "Runner";
    auto* a = tw.scene().createObject("A");
    a->setTag("Runner");
    ASSERT_EQ(r.rig->targetPoints().size(), 1u);
    a->transform().setPosition(Vec3(2, 0, 5));
    EXPECT_EQ(r.rig->targetPoints()[0], Vec3(2, 0, 5)) << "positions are read each time";
    auto* b = tw.scene().createObject("B");
    b->setTag("Runner");
    EXPECT_EQ(r.rig->targetPoints().size(), 2u) << "a new object is found";
    // B still carries the tag, so the count falls from two to one; destroying B next leaves none.
    a->setTag("Crate");
    ASSERT_EQ(r.rig->targetPoints().size(), 1u) << "a changed tag counts";
    tw.scene().destroyImmediate(b);
    EXPECT_TRUE(r.rig->targetPoints().empty()) << "a destroyed object is gone";
}

TEST(MultiTargetExtensions, DoToBringsTheRigsEightNumbersToTheSettingInOneSecond) {
    lxtest::TestWorld tw;
    auto r = makeRig(tw.scene(), {Vec3(0)});
    CameraSetting s;
    s.pitch = 62;
    s.yaw = 15;
    s.roll = -5;
    s.paddingLeft = 2;
    s.paddingRight = 3;
    s.paddingUp = 4;
    s.paddingDown = 5;
    s.moveSmoothTime = 0; // drives the smoothing time to 0 at the end of the second
    // makeRig left this at 0, which is also the setting's value. Without a different start the
    // check below would stop the test, as a number that is already there cannot show a tween.
    r.rig->moveSmoothTime = 0.6f;
    auto start = numbers(*r.rig);
    for (size_t i = 0; i < 8; ++i)
        ASSERT_NE(start[i], numbers(s)[i]) << "number " << i << " must have somewhere to go";
    Code::MultiTargetExtensions::DoTo(*r.rig, s, 1);
    tw.advance(0.5, 1.0f / 100);
    auto half = numbers(*r.rig);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NE(half[i], start[i]) << "number " << i << " moves";
        EXPECT_NE(half[i], numbers(s)[i]) << "number " << i << " is not there yet";
    }
    // Brings the total to 1.02 s, a little over the tween's one second, so rounding in the 0.01 s
    // steps cannot leave it short of its end value.
    tw.advance(0.52, 1.0f / 100);
    auto end = numbers(*r.rig);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(end[i], numbers(s)[i]) << "number " << i;
}

TEST(MultiTargetExtensions, EachBuilderTweensItsOwnNumberOnly) {
    using B = lx::Tween (*)(CameraRig&, float, float);
    struct Case {
        B build;
        float CameraRig::*field;
    };
    using M = Code::MultiTargetExtensions;
    // Pairs each builder with the field it must drive. A new number on the rig needs a row here as
    // well as a place in both numbers() overloads.
    const Case cases[] = {{M::DoPitch, &CameraRig::pitch},
                          {M::DoYaw, &CameraRig::yaw},
                          {M::DoRoll, &CameraRig::roll},
                          {M::DoPaddingUp, &CameraRig::paddingUp},
                          {M::DoPaddingDown, &CameraRig::paddingDown},
                          {M::DoPaddingLeft, &CameraRig::paddingLeft},
                          {M::DoPaddingRight, &CameraRig::paddingRight},
                          {M::DoSmoothTime, &CameraRig::moveSmoothTime}};
    for (const Case& c : cases) {
        // A fresh world and rig for each case keeps one builder's change from being counted
        // against the next.
        lxtest::TestWorld tw;
        auto r = makeRig(tw.scene(), {Vec3(0)});
        auto was = numbers(*r.rig);
        c.build(*r.rig, 33, 0.2f);
        tw.advance(0.3);
        EXPECT_FLOAT_EQ(r.rig->*c.field, 33);
        auto now = numbers(*r.rig);
        int changed = 0;
        for (size_t i = 0; i < 8; ++i)
            changed += now[i] != was[i] ? 1 : 0;
        // Together with the check on the field itself, exactly one change means that the other
        // seven numbers were left alone.
        EXPECT_EQ(changed, 1);
    }
}

TEST(CameraController, GlidesTheRigToItsSettingAndLogsWhenNotWired) {
    lxtest::TestWorld tw;
    auto r = makeRig(tw.scene(), {Vec3(0)});
    auto setting = std::make_shared<CameraSetting>();
    setting->pitch = 70;
    auto* cc = r.go->addComponent<Code::CameraController>();
    // Wired before time first advances; a controller without a setting logs an error within one
    // step, as the end of this test shows.
    cc->cameraSetting = setting;
    tw.advance(1.1);
    EXPECT_FLOAT_EQ(r.rig->pitch, 70);

    auto* bare = tw.scene().createObject("NoRig");
    bare->addComponent<Code::CameraController>();
    tw.step(1);
    EXPECT_TRUE(log::contains("CameraController: no camera rig on this object"));
    auto r2 = makeRig(tw.scene(), {});
    r2.go->addComponent<Code::CameraController>();
    tw.step(1);
    EXPECT_TRUE(log::contains("CameraController: no camera setting wired"));
}

TEST(DepthTexture, SwitchesTheCameraToDepthAndLogsWithoutACamera) {
    lxtest::TestWorld tw;
    auto* go = tw.scene().createObject("Cam");
    auto* cam = go->addComponent<Camera>();
    go->addComponent<Code::DepthTexture>();
    // Adding the component changes nothing yet; the camera's mode switches during the following
    // step.
    EXPECT_FALSE(cam->rendersDepth());
    tw.step(1);
    EXPECT_EQ(cam->depthTextureMode, DepthTextureMode::Depth);
    tw.scene().createObject("Empty")->addComponent<Code::DepthTexture>();
    tw.step(1);
    EXPECT_TRUE(log::contains("DepthTexture: no camera on this object"));
}

// The shipped game: the player runs from one side of the field to the other, pulling the framing
// wide and back. The player's board stands still, so on screen it only drifts with the framing,
// a little more or less each frame, never jumping.
TEST(CameraRig, AFixedBoardMovesSmoothlyOnScreenWhileThePlayerRuns) {
    // Two frame rates show that the motion does not depend on step length. The pixel limits grow
    // with dt: 4 per frame at 1/140 s becomes about 9.3 at 1/60 s.
    for (float dt : {1.0f / 140, 1.0f / 60}) {
        SCOPED_TRACE(dt);
        lxtest::TestWorld tw;
        // A fixed seed makes the bot's run the same each time.
        lx::random::seed(11);
        // On a phone, where the framing has to follow; on a tall window the whole field fits at once.
        render::setScreenSize(tw.world(), 405, 720);
        tw.boot();
        Code::Autoplay bot;
        // Gives the bot up to three seconds of game time to get the game started, about 180 frames
        // at 1/60 s; the assertion after the loop catches a run that never gets there.
        for (int i = 0; i < int(3 / dt) && Orvix::OrvixEvents::gameState != GameState::Game; ++i) {
            tw.step(1, dt);
            bot.step(tw.world());
        }
        ASSERT_EQ(Orvix::OrvixEvents::gameState, GameState::Game);
        for (int i = 0; i < int(0.1f / dt); ++i) { // the bot lifts its finger off the screen
            tw.step(1, dt);
            bot.step(tw.world());
        }
        tw.advance(1.1, dt); // the opening glide of the framing is over
        Camera* cam = Camera::main();
        Transform* board = nullptr;
        for (auto* w : tw.scene().findObjectsOfType<Code::WordArea>())
            if (w->playerName == "player") board = &w->transform();
        auto* joystick = tw.scene().findObjectOfType<Joystick>();
        ASSERT_TRUE(cam && board && joystick);

        Vec2 last(0), lastMove(0), first(0);
        float largestMove = 0, largestChange = 0, travelled = 0;
        float widest = 0;
        Transform* runner = &tw.scene().findObjectOfType<Code::UserController>()->transform();
        // The legs of the run last as long as they would at 6 units per second.
        float pace = tw.scene().findObjectOfType<Code::UserController>()->Data().config.speed / 6.0f;
        // A faster player needs less time for the same distance. At a speed of 9, pace is 1.5 and
        // the run takes 3 s, while t still goes from 0 to nearly 4.5 and passes through all three
        // legs.
        int frames = int(4.5f / pace / dt);
        for (int f = 0; f < frames; ++f) {
            // Out to the right edge, across to the left, then up the field.
            float t = float(f) * dt * pace;
            joystick->setExternalDirection(t < 1.5f ? Vec2(1, 0.2f) : t < 3.5f ? Vec2(-1, 0) : Vec2(0.3f, 1));
            widest = std::max(widest, std::abs(runner->position().x));
            tw.step(1, dt);
            Vec3 s = cam->worldToScreenPoint(board->position());
            Vec2 p(s.x, s.y);
            if (f == 0) first = p;
            // A move needs two positions and a change of move needs three, so they are first
            // measured at frames 1 and 2.
            if (f >= 1) {
                Vec2 move = p - last;
                largestMove = std::max(largestMove, glm::length(move));
                // The farthest the board gets from its first position, not the length of its path,
                // so small jitter cannot add up to a pass.
                travelled = std::max(travelled, glm::length(p - first));
                if (f >= 2) largestChange = std::max(largestChange, glm::length(move - lastMove));
                lastMove = move;
            }
            last = p;
        }
        EXPECT_GT(widest, 6.0f) << "the player ran out to the side";
        // Without this and the width check, a camera that never moved would satisfy the smoothness
        // limits below.
        EXPECT_GT(travelled, 20.0f) << "the framing followed the runners";
        // In pixels per frame, and its change from frame to frame, scaled to the frame time.
        EXPECT_LT(largestMove, 4.0f * dt * 140);
        EXPECT_LT(largestChange, 0.3f * dt * 140);
    }
}

// At every scene start the framing glides for a second to the designer's setting while the view
// tilts. A fixed board on screen goes from where it stood to where it ends, not out and back.
TEST(CameraRig, TheOpeningGlideCarriesAFixedBoardOneWayAcrossTheScreen) {
    for (float dt : {1.0f / 140, 1.0f / 60}) {
        SCOPED_TRACE(dt);
        lxtest::TestWorld tw;
        render::setScreenSize(tw.world(), 405, 720);
        tw.boot();
        tw.step(1, dt); // the level is in
        Camera* cam = Camera::main();
        Transform* board = nullptr;
        for (auto* w : tw.scene().findObjectsOfType<Code::WordArea>())
            if (w->playerName == "player") board = &w->transform();
        ASSERT_TRUE(cam && board);
        std::vector<Vec2> path;
        // Two seconds outlast the one-second glide, so the last point of the path is where the
        // board comes to rest.
        for (int f = 0; f < int(2 / dt); ++f) {
            tw.step(1, dt);
            Vec3 s = cam->worldToScreenPoint(board->position());
            path.emplace_back(s.x, s.y);
        }
        Vec2 from = path.front(), to = path.back();
        // Also keeps the normalize below from dividing by a length of zero.
        ASSERT_GT(glm::length(to - from), 30.0f) << "the framing moved";
        // Progress along the way from start to end, in pixels: never back or beyond by more than a few.
        Vec2 dir = glm::normalize(to - from);
        float along = 0, length = glm::length(to - from), largestBack = 0, beyond = 0;
        for (Vec2 p : path) {
            float a = glm::dot(p - from, dir);
            // Compared with the farthest progress so far, so it must come before along is raised.
            // If along is 50 and a is 47, the board has slipped back 3 pixels.
            largestBack = std::max(largestBack, along - a);
            // -a is positive when the board is behind its start, a - length when it is past its
            // end: with a length of 100, a = 103 gives 3.
            beyond = std::max({beyond, -a, a - length});
            along = std::max(along, a);
        }
        EXPECT_LT(largestBack, 4.0f);
        EXPECT_LT(beyond, 4.0f);
        // The view has turned all the way to the setting's pitch by then.
        auto setting = Content::get().load<CameraSetting>("CameraSetting");
        Vec3 wantedForward = fromEuler(Vec3(setting->pitch, setting->yaw, setting->roll)) * kForward;
        // The dot product of two unit vectors is the cosine of the angle between them, so this
        // allows half a degree of error and avoids comparing angles that may wrap round.
        EXPECT_GT(glm::dot(cam->transform().forward(), wantedForward), std::cos(glm::radians(0.5f)));
    }
}
