// The physics step in a field of resting cubes crossed by kinematic runners.
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

long long gEnters = 0;
long long gExits = 0;

// Counts the trigger notices a cube hears.
class CubeCounter : public lx::Component {
  public:
    void onTriggerEnter(lx::Collider&) override { ++gEnters; }
    void onTriggerExit(lx::Collider&) override { ++gExits; }
};

// Teleports its runner every step at 5 m/s, reflecting off the grid's edges.
class BenchRunner : public lx::Component {
  public:
    lx::Vec3 dir{0};
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    void onPhysicsStep() override {
        lx::Vec3 p = transform().position() + dir * (5.0f * lx::time().deltaTime);
        if (p.x < minX || p.x > maxX) {
            dir.x = -dir.x;
            p.x = std::clamp(p.x, minX, maxX);
        }
        if (p.z < minZ || p.z > maxZ) {
            dir.z = -dir.z;
            p.z = std::clamp(p.z, minZ, maxZ);
        }
        transform().setPosition(p);
    }
};

void buildScene(lx::World& world, int cubes) {
    lx::Scene& s = world.scene();
    lx::GameObject* ground = s.createObject("Ground");
    ground->transform().setPosition(lx::Vec3(0, -0.5f, 0));
    ground->addComponent<lx::BoxCollider>()->setSize(lx::Vec3(200, 1, 200));

    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cubes))));
    float extent = (side - 1) * 1.5f;
    float x0 = -extent / 2, z0 = -extent / 2;
    for (int i = 0; i < cubes; ++i) {
        lx::GameObject* c = s.createObject("Cube");
        c->transform().setPosition(lx::Vec3(x0 + (i % side) * 1.5f, 0.5f, z0 + (i / side) * 1.5f));
        c->addComponent<lx::Rigidbody>()->setMass(1);
        c->addComponent<lx::BoxCollider>();
        c->addComponent<CubeCounter>();
    }
    for (int i = 0; i < 10; ++i) {
        lx::GameObject* r = s.createObject("Runner");
        // Distinct starts spread over the grid.
        float fx = (i + 0.5f) / 10, fz = ((i * 3) % 10 + 0.5f) / 10;
        r->transform().setPosition(lx::Vec3(x0 + fx * extent, 1, z0 + fz * extent));
        auto* rb = r->addComponent<lx::Rigidbody>();
        rb->setIsKinematic(true);
        rb->setUseGravity(false);
        r->addComponent<lx::BoxCollider>()->setSize(lx::Vec3(1, 2, 1));
        auto* trigger = r->addComponent<lx::BoxCollider>();
        trigger->setSize(lx::Vec3(1.5f, 2, 1.5f));
        trigger->setIsTrigger(true);
        auto* run = r->addComponent<BenchRunner>();
        float a = glm::radians(i * 37.0f);
        run->dir = lx::Vec3(std::sin(a), 0, std::cos(a));
        run->minX = x0;
        run->maxX = x0 + extent;
        run->minZ = z0;
        run->maxZ = z0 + extent;
    }
}

void BM_PhysicsStep(benchmark::State& state) {
    lx::log::setEcho(false);
    lx::World world;
    buildScene(world, static_cast<int>(state.range(0)));
    // Three seconds first: the untouched cubes come to rest and fall asleep, as in play.
    for (int i = 0; i < 150; ++i)
        world.frame(0.02f);
    gEnters = gExits = 0;
    for (auto _ : state)
        world.frame(0.02f); // one fixed step per frame
    state.counters["enters"] = static_cast<double>(gEnters);
    state.counters["exits"] = static_cast<double>(gExits);
    int awake = 0;
    for (auto* rb : world.scene().findObjectsOfType<lx::Rigidbody>())
        if (!rb->isKinematic() && !rb->isSleeping()) ++awake;
    state.counters["awake"] = awake; // dynamic cubes still moving at the end
}

} // namespace

// 500 steps = 10 s of game time per run; medians over repetitions.
BENCHMARK(BM_PhysicsStep)
    ->Arg(100)
    ->Arg(2000)
    ->Iterations(500)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
