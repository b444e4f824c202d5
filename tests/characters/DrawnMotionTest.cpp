// What a player sees of bodies moved by physics steps: frames come 140 times a second and steps
// 50 times, so a stepped pose shown as it is stands still for two frames in three.
#include "tests/characters/RunnerFixture.h"

#include "platform/content/Content.h"
#include "platform/core/GameObject.h"
#include "platform/input/Joystick.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace lx;

namespace {

// Moves its object along +x by `stepMove` metres every physics step; `inStep` runs once inside a step.
struct StepMover : Component {
    float stepMove = 0.1f;
    Transform* anchor = nullptr;
    std::function<void(StepMover&)> inStep;
    void onPhysicsStep() override {
        transform().translate(Vec3(stepMove, 0, 0), Space::World);
        if (inStep) {
            auto f = std::move(inStep);
            inStep = nullptr;
            f(*this);
        }
    }
};

struct Track {
    std::vector<float> stepped, drawn;
};

// Frame-to-frame moves of a track, from its second frame on.
std::vector<float> moves(const std::vector<float>& v) {
    std::vector<float> d;
    for (size_t i = 1; i < v.size(); ++i)
        d.push_back(v[i] - v[i - 1]);
    return d;
}

} // namespace

// The shipped runner (and what it carries) runs at constant speed; a pushed cube slides at constant
// speed. Both are drawn a distance further every frame in proportion to the frame's time, though
// their poses change only in steps.
TEST(DrawnMotion, BodiesMovedInPhysicsStepsAreDrawnAtEvenlySpacedPositions) {
    struct Case {
        const char* name;
        std::vector<float> frameDts; // cycled
    };
    std::vector<Case> cases{{"140 fps", {1.0f / 140}},
                            {"60 fps", {1.0f / 60}},
                            {"90 fps", {1.0f / 90}},
                            {"uneven frames", {1.0f / 140, 1.0f / 90, 1.0f / 200, 1.0f / 45, 1.0f / 140}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool even = c.frameDts.size() == 1;
        lxtest::RunnerWorld w;
        Content& content = Content::get();
        auto* joystick = w.scene().createObject("Joystick")->addComponent<Joystick>();
        GameObject* carrier = w.scene().instantiate(*content.loadPrefab("templates/RunnerCarrier"));
        GameObject* runner = w.scene().instantiate(*content.loadPrefab("templates/PlayerRunner"));
        Transform* body = runner->transform().find("Figure/Body");
        ASSERT_NE(body, nullptr);
        float speed = w.config().speed;
        ASSERT_GT(speed, 0);

        // A cube pushed across frictionless ice.
        GameObject* cube = w.scene().createObject("Pushed");
        cube->transform().setPosition(Vec3(-20, 5, 0));
        auto* rb = cube->addComponent<Rigidbody>();
        rb->setUseGravity(false);
        cube->addComponent<BoxCollider>();
        w.advance(0.05, c.frameDts[0]); // in the simulation
        rb->setVelocity(Vec3(3, 0, 0));

        joystick->setExternalDirection(Vec2(0, 1));
        w.advance(1.0, c.frameDts[0]); // up to speed, turned, the carrier caught up
        Track run, bodyZ, stack, pushed;
        std::vector<float> dts;
        for (int i = 0; i < 70; ++i) {
            float dt = c.frameDts[size_t(i) % c.frameDts.size()];
            w.step(1, dt);
            dts.push_back(dt);
            run.stepped.push_back(runner->transform().position().z);
            run.drawn.push_back(runner->transform().drawnPosition().z);
            bodyZ.drawn.push_back(body->drawnPosition().z);
            stack.drawn.push_back(carrier->transform().drawnPosition().z);
            pushed.stepped.push_back(cube->transform().position().x);
            pushed.drawn.push_back(cube->transform().drawnPosition().x);
        }

        // Game logic still reads the stepped poses, which repeat on frames without a step.
        int repeats = 0;
        for (float d : moves(run.stepped))
            repeats += d == 0;
        if (dts[0] < 0.02f) {
            EXPECT_GT(repeats, 10);
        }

        struct Subject {
            const char* what;
            const Track& t;
            float speed;
        };
        std::vector<Subject> subjects{
            {"runner", run, speed}, {"runner's body", bodyZ, speed}, {"pushed cube", pushed, 3}};
        // The carrier follows by a share of the gap per frame, so its lag is even only at an even frame rate.
        if (even) subjects.push_back({"carrier", stack, speed});
        for (const Subject& s : subjects) {
            SCOPED_TRACE(s.what);
            std::vector<float> d = moves(s.t.drawn);
            for (size_t i = 0; i < d.size(); ++i)
                EXPECT_NEAR(d[i], s.speed * dts[i + 1], s.speed * dts[i + 1] * 0.05f) << "frame " << i + 1;
        }
        // Drawn between the last two stepped poses: at most one step behind, never ahead.
        for (size_t i = 0; i < run.drawn.size(); ++i) {
            EXPECT_LE(run.drawn[i], run.stepped[i] + 1e-4f);
            EXPECT_GE(run.drawn[i], run.stepped[i] - speed * 0.02f - 1e-4f);
        }
    }
}

// A body put somewhere new is drawn there at once, not slid across the field from where it was.
TEST(DrawnMotion, TeleportsAreDrawnWhereTheyLandWithoutSmearing) {
    struct Case {
        const char* name;
        std::function<void(StepMover&)> insideStep; // empty: the test moves it between frames
        bool parented;
    };
    const Vec3 far(50, 0, 0);
    std::vector<Case> cases{
        {"set outside a step", nullptr, false},
        {"body teleported inside a step",
         [&](StepMover& m) { m.getComponent<Rigidbody>()->setPosition(far); }, false},
        {"put back by reactivation inside a step",
         [&](StepMover& m) {
             m.gameObject().setActive(false);
             m.transform().setPosition(far);
             m.gameObject().setActive(true);
         },
         false},
        {"parented onto a stack inside a step",
         [&](StepMover& m) {
             m.transform().setParent(m.anchor);
             m.transform().setLocalPosition(Vec3(0));
             m.stepMove = 0;
         },
         true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        lxtest::RunnerWorld w;
        GameObject* anchor = w.scene().createObject("Anchor");
        anchor->transform().setPosition(far);
        GameObject* go = w.scene().createObject("Mover");
        go->setActive(false);
        auto* rb = go->addComponent<Rigidbody>();
        rb->setIsKinematic(true);
        go->addComponent<BoxCollider>();
        auto* mover = go->addComponent<StepMover>();
        mover->anchor = &anchor->transform();
        go->setActive(true);
        w.step(20);
        ASSERT_GT(go->transform().position().x, 0.5f);
        if (c.insideStep)
            mover->inStep = c.insideStep;
        else
            go->transform().setPosition(far);
        // Frames until a step has run, and a few more.
        for (int i = 0; i < 6; ++i) {
            w.step();
            if (mover->inStep) continue;
            Vec3 drawn = go->transform().drawnPosition();
            EXPECT_NEAR(drawn.x, far.x, 0.35f) << "frame " << i;
            EXPECT_GE(drawn.x, far.x - 1e-3f) << "frame " << i;
        }
        EXPECT_EQ(go->transform().parent() != nullptr, c.parented);
    }
}
