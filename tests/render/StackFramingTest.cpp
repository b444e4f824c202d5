// Full stacks of the shipped carriers, seen through the shipped camera framing.
#include "tests/render/RenderFixture.h"
#include "tests/support/TestWorld.h"

#include "characters/Character.h"
#include "flow/DataBehaviour.h"
#include "flow/UserData.h"
#include "platform/graphics/CameraRig.h"
#include "platform/graphics/Screen.h"
#include "platform/services/SaveStore.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/Transporter.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

struct Probe : Orvix::DataBehaviour<> {};

// Highest screen row (pixels from the bottom) of a cube's eight corners.
float topRow(Camera& cam, const Transform& cube) {
    float top = -1e9f;
    for (int k = 0; k < 8; ++k) {
        Vec3 c((k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f);
        top = std::max(top, cam.worldToScreenPoint(Vec3(cube.localToWorld() * Vec4(c, 1))).y);
    }
    return top;
}

} // namespace

TEST(StackFraming, FullStacksAtTheFarEdgeStayBelowTheQuestionPanel) {
    // Screens: a 16:9 phone, a tall phone, a 4:5 window. Far rows: the boards' end of the field, and
    // the far edge of where runners may go (behind the boards). Levels (by index): the first, and the
    // first with four runners, whose boards lie farthest from the camera.
    struct Case {
        int level, w, h;
        bool bounds;
    } cases[] = {{0, 720, 1280, false},   {0, 1080, 2400, false}, {0, 1080, 1350, false},
                 {0, 720, 1280, true},    {16, 720, 1280, false}, {16, 1080, 2400, false},
                 {16, 1080, 1350, false}, {16, 720, 1280, true}};
    for (auto c : cases) {
        SCOPED_TRACE("level index " + std::to_string(c.level) + ", " + std::to_string(c.w) + "x" +
                     std::to_string(c.h) + (c.bounds ? " at the bounds" : ""));
        lxtest::TestWorld tw;
        render::setScreenSize(tw.world(), c.w, c.h);
        SaveStore::get().save(Orvix::UserData::kKey, Orvix::UserData{c.level}.ToJson());
        tw.boot();
        tw.step(2);
        auto* probe = tw.scene().createObject("Probe")->addComponent<Probe>();
        const auto& cfg = probe->Data().config;
        auto runners = tw.scene().findObjectsOfType<Code::Character>();
        ASSERT_GE(runners.size(), 2u);
        // Every carrier as full as its anchors allow, with cubes of the shipped template.
        for (auto* r : runners) {
            ASSERT_TRUE(r->transporter);
            auto& t = *r->transporter;
            EXPECT_LE(t.transporterChilds.size(), 8u) << "stacks stay short enough to read";
            while (size_t(t.stackIndex) < t.transporterChilds.size()) {
                GameObject* cube = tw.scene().instantiate(
                    *cfg.letterBlockPrefab, r->transform().position() + Vec3(0, 0.5f, 0), Quat(1, 0, 0, 0));
                ASSERT_TRUE(t.AddPart(&cube->transform()));
            }
        }
        tw.advance(1.2); // the jumps land, and the camera has glided to its framing
        // Stop game time (no physics, so no board takes the stacks), then line the runners up along
        // the far row, which the framing puts nearest the top of the screen.
        tw.world().time().timeScale = 0;
        Vec3 left = tw.scene().find("FarLeft")->transform().position();
        Vec3 right = tw.scene().find("FarRight")->transform().position();
        if (c.bounds) {
            const auto& b = cfg.characterMovementBounds;
            left = Vec3(b.xmin, 0, b.zmax);
            right = Vec3(b.xmax, 0, b.zmax);
        }
        for (size_t i = 0; i < runners.size(); ++i)
            runners[i]->transform().setPosition(glm::mix(left, right, float(i) / float(runners.size() - 1)));
        tw.step(40); // the carriers catch up with their runners
        Camera* cam = Camera::main();
        ASSERT_TRUE(cam);
        cam->gameObject().getComponent<CameraRig>()->snap();
        RectTransform* panel = nullptr;
        // The heads-up display's panel (the menu has one of its own, hidden during play).
        for (auto* rt : tw.scene().findObjectsOfType<RectTransform>(true))
            if (rt->gameObject().name() == "QuestionPanel" && rt->transform().parent() &&
                rt->transform().parent()->parent() &&
                rt->transform().parent()->parent()->gameObject().name() == "InGameUI")
                panel = rt;
        ASSERT_TRUE(panel);
        float panelBottom = panel->screenRect().min.y;
        for (auto* r : runners) {
            const Transform& top = *r->transporter->partList.back();
            // On the field, a margin for the sway, which can lean the top away from the camera.
            float margin = c.bounds ? 0.0f : 0.01f * float(c.h);
            EXPECT_LT(topRow(*cam, top), panelBottom - margin)
                << "the stack of " << r->playerName << " reaches into the question panel";
            Vec3 feet = cam->worldToScreenPoint(r->transform().position());
            EXPECT_GT(feet.y, 0) << r->playerName << " is in view";
        }
    }
}

TEST(StackFraming, TheCameraMakesRoomOnlyForTheStackThereIs) {
    lxtest::TestWorld tw;
    render::setScreenSize(tw.world(), 720, 1280);
    tw.boot();
    tw.step(2);
    auto& cfg = tw.scene().createObject("Probe")->addComponent<Probe>()->Data().config;
    Code::Character* player = nullptr;
    for (auto* r : tw.scene().findObjectsOfType<Code::Character>())
        if (r->playerName == "player") player = r;
    ASSERT_TRUE(player && player->transporter);
    tw.advance(1.2);
    tw.world().time().timeScale = 0;
    auto* rig = Camera::main()->gameObject().getComponent<CameraRig>();
    auto cameraWith = [&](int cubes) {
        auto& t = *player->transporter;
        while (t.stackIndex < cubes)
            t.AddPart(&tw.scene()
                           .instantiate(*cfg.letterBlockPrefab, Vec3(0, 0.5f, -30), Quat(1, 0, 0, 0))
                           ->transform());
        tw.step(2);
        rig->snap();
        return rig->transform().position();
    };
    Vec3 start = cameraWith(0);
    Vec3 farLeft = tw.scene().find("FarLeft")->transform().position();
    player->transform().setPosition(Vec3(farLeft.x + 1, 0, farLeft.z - 1));
    tw.step(40);
    Vec3 empty = cameraWith(0);
    EXPECT_NEAR(glm::distance(empty, start), 0, 1e-3f) << "no room kept over an empty stack";
    Vec3 three = cameraWith(3);
    Vec3 full = cameraWith(8);
    Vec3 back = -Camera::main()->transform().forward();
    EXPECT_GT(glm::dot(three - empty, back), 0.5f) << "the camera backs off for a stack at the far row";
    // A taller one: the camera goes no farther back than letters still read, and its top still shows.
    EXPECT_GE(glm::dot(full - three, back), -0.01f);
    EXPECT_LT(topRow(*Camera::main(), *player->transporter->partList.back()), float(1280) * rig->viewTop)
        << "the full stack's top shows below the interface";
}
