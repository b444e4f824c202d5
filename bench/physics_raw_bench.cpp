// The physics benchmark's scene stepped by Bullet alone: the same bodies, shapes, masses,
// collision groups, runners and trigger boxes, with no engine around them. BM_PhysicsStep over
// this one is what our bookkeeping costs on top of the library.
#include <btBulletDynamicsCommon.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The engine's collision groups and masks, so the broadphase sees the same pairs.
enum : int { kDynamic = 1, kKinematic = 2, kStatic = 4, kBodyTrigger = 8, kStaticTrigger = 16, kAll = 63 };
// The mask is 1 + 2 + 8 + 16 + 32 = 59, which leaves out kStatic: a runner's body never pairs with
// the ground. No object in this scene belongs to group 32.
constexpr int kKinematicMask = kDynamic | kKinematic | kBodyTrigger | kStaticTrigger | 32;
constexpr int kStaticMask = kDynamic | kBodyTrigger | 32;

// A runner's trigger never pairs with its own body; the user pointer names the runner.
struct OwnerFilter : btOverlapFilterCallback {
    // Both sides must accept each other. A trigger (group 8, mask 63) and the ground (group 4,
    // mask 41) do, since 8 & 41 and 4 & 63 are both nonzero.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        // The ground and the cubes set no user pointer, so a null here lets the pair through. Only
        // a runner's body and its own trigger share an address.
        void* o0 = static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer();
        void* o1 = static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer();
        return !o0 || o0 != o1;
    }
};

// The body keeps a raw pointer to its motion state, so motion is declared first and destroyed
// last.
struct Runner {
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionObject> trigger;
    btVector3 pos, dir;
};

// The game's pool sizes (see PhysicsSystem.cpp), so both worlds allocate alike.
btDefaultCollisionConstructionInfo gamePools() {
    btDefaultCollisionConstructionInfo c;
    c.m_defaultMaxPersistentManifoldPoolSize = 1024;
    c.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return c;
}

// Owns a whole Bullet world and everything in it. Bullet stores raw pointers, so member order is
// part of the design: the config, dispatcher, broadphase, solver and filter come before the world
// and outlive it. Shapes and bodies come after it and die first, which is why the destructor
// detaches them.
struct RawScene {
    btDefaultCollisionConfiguration config{gamePools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    OwnerFilter filter;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // Bullet's boxes take half extents: this ground is 200 x 1 x 200, a cube is 1 on a side, and a
    // trigger is 1.5 x 2 x 1.5.
    btBoxShape groundShape{btVector3(100, 0.5f, 100)};
    btBoxShape cubeShape{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape runnerShape{btVector3(0.5f, 1, 0.5f)};
    btBoxShape triggerShape{btVector3(0.75f, 1, 0.75f)};
    btCollisionObject ground;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> cubes;
    std::vector<Runner> runners;
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;

    // Trigger pairs touching after the last step, for enters and exits.
    std::vector<std::pair<const void*, const void*>> touching, now;
    long long enters = 0, exits = 0;

    explicit RawScene(int count) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // The step then refreshes the bounds of active objects only, so sleeping cubes cost
        // nothing there.
        world.setForceUpdateAllAabbs(false);
        // Added in the engine's order (statics and triggers, then bodies): the solver's results
        // depend on it, and with them which cubes fall asleep.
        for (btBoxShape* s : {&groundShape, &cubeShape, &runnerShape, &triggerShape})
            s->setMargin(0.04f);

        ground.setCollisionShape(&groundShape);
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addCollisionObject(&ground, kStatic, kStaticMask);
        // Bullet skips a pair when both objects are inactive, so a sleeping cube on a sleeping
        // ground needs no contact test.
        ground.forceActivationState(ISLAND_SLEEPING);

        // 100 cubes give side 10, extent 13.5 and x0 -6.75. 2000 give side 45 and extent 66, with
        // only 20 cubes in the last row.
        int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        float extent = (side - 1) * 1.5f;
        float x0 = -extent / 2, z0 = -extent / 2;
        minX = x0, maxX = x0 + extent, minZ = z0, maxZ = z0 + extent;
        for (int i = 0; i < 10; ++i) {
            // Multiplying by 3 modulo 10 visits every residue once, so no two runners share a row
            // or a column. Runner 4 gets fx 0.45 and fz 0.25.
            float fx = (i + 0.5f) / 10, fz = ((i * 3) % 10 + 0.5f) / 10;
            Runner r;
            r.pos = btVector3(x0 + fx * extent, 1, z0 + fz * extent);
            float a = i * 37.0f * static_cast<float>(M_PI) / 180.0f;
            // Sine and cosine of one angle make a unit vector, so the speed in step is the true
            // speed.
            r.dir = btVector3(std::sin(a), 0, std::cos(a));
            btTransform pose(btQuaternion::getIdentity(), r.pos);
            r.motion = std::make_unique<btDefaultMotionState>(pose);
            btRigidBody::btRigidBodyConstructionInfo info(0, r.motion.get(), &runnerShape);
            r.body = std::make_unique<btRigidBody>(info);
            r.body->setCollisionFlags(r.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            r.body->setUserPointer(r.body.get());
            r.trigger = std::make_unique<btCollisionObject>();
            r.trigger->setCollisionShape(&triggerShape);
            // Contacts are still generated for the trigger, but the solver does not push anything
            // with them.
            r.trigger->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                         btCollisionObject::CF_NO_CONTACT_RESPONSE);
            r.trigger->setUserPointer(r.body.get());
            r.trigger->setWorldTransform(pose);
            world.addCollisionObject(r.trigger.get(), kBodyTrigger, kAll);
            // A trigger that stays active is still tested against sleeping cubes; two inactive
            // objects would be skipped.
            r.trigger->forceActivationState(DISABLE_DEACTIVATION);
            // The move leaves the heap objects where they are, so the addresses the world and the
            // user pointers hold stay valid.
            runners.push_back(std::move(r));
        }
        btVector3 inertia;
        cubeShape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < count; ++i) {
            btTransform pose(btQuaternion::getIdentity(),
                             btVector3(x0 + (i % side) * 1.5f, 0.5f, z0 + (i / side) * 1.5f));
            auto motion = std::make_unique<btDefaultMotionState>(pose);
            btRigidBody::btRigidBodyConstructionInfo info(1, motion.get(), &cubeShape, inertia);
            auto body = std::make_unique<btRigidBody>(info);
            // Bullet's own damping is off because step applies the drag itself, dividing the spin
            // by 1 + 0.02 * 0.05 = 1.001 at each 0.02 s step.
            body->setDamping(0, 0);
            world.addRigidBody(body.get(), kDynamic, kAll);
            motions.push_back(std::move(motion));
            cubes.push_back(std::move(body));
        }
        for (Runner& r : runners) {
            world.addRigidBody(r.body.get(), kKinematic, kKinematicMask);
            r.body->forceActivationState(DISABLE_DEACTIVATION);
        }
    }

    ~RawScene() {
        for (auto& r : runners) {
            world.removeCollisionObject(r.trigger.get());
            world.removeRigidBody(r.body.get());
        }
        for (auto& c : cubes)
            world.removeRigidBody(c.get());
        world.removeCollisionObject(&ground);
    }

    // Moves the runners, applies drag, simulates, then counts trigger changes. The runners go
    // first so that the collision pass sees their new poses.
    void step(float dt) {
        // Runners at 5 m/s, reflecting off the grid's edges; their triggers follow.
        for (Runner& r : runners) {
            btVector3 p = r.pos + r.dir * (5.0f * dt);
            if (p.x() < minX || p.x() > maxX) {
                r.dir.setX(-r.dir.x());
                // Clamping along with the flip puts the runner on the edge heading inward. At a
                // limit of 6.75, a move to 6.80 ends at 6.75 with the direction reversed.
                p.setX(std::clamp(p.x(), minX, maxX));
            }
            if (p.z() < minZ || p.z() > maxZ) {
                r.dir.setZ(-r.dir.z());
                p.setZ(std::clamp(p.z(), minZ, maxZ));
            }
            r.pos = p;
            btTransform pose(btQuaternion::getIdentity(), p);
            // Bullet reads a kinematic body's pose from its motion state during the step; the
            // body's own transform is set too because the bounds update uses it.
            r.motion->setWorldTransform(pose);
            r.body->setWorldTransform(pose);
            world.updateSingleAabb(r.body.get());
            r.trigger->setWorldTransform(pose);
            world.updateSingleAabb(r.trigger.get());
        }
        // The cubes' default angular drag, as the engine applies it.
        for (auto& c : cubes)
            if (c->isActive()) c->setAngularVelocity(c->getAngularVelocity() / (1 + dt * 0.05f));
        // Zero substeps selects Bullet's variable mode: exactly one step of dt, with no leftover
        // time carried over.
        world.stepSimulation(dt, 0, dt);

        // Trigger notices: the touching trigger manifolds, diffed against the last step.
        now.clear();
        for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            bool trigA = a->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
            bool trigB = b->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
            // Drops pairs with no trigger or with two, and manifolds whose bounds overlap but hold
            // no contact points.
            if (trigA == trigB || m->getNumContacts() == 0) continue;
            const btCollisionObject* other = trigA ? b : a;
            if (other->isStaticOrKinematicObject()) continue; // only cubes hear them here
            bool touch = false;
            for (int j = 0; j < m->getNumContacts() && !touch; ++j)
                touch = m->getContactPoint(j).getDistance() <= 0;
            auto key =
                std::make_pair(static_cast<const void*>(trigA ? a : b), static_cast<const void*>(other));
            // A new pair needs a contact at distance 0 or less, but a pair from the last step
            // stays while any contact point remains. At 0.01 apart, a new pair is ignored and an
            // old one kept, which stops flicker at the boundary.
            if (touch || std::binary_search(touching.begin(), touching.end(), key)) now.push_back(key);
        }
        // The order serves both the merge below and the next step's binary_search.
        std::sort(now.begin(), now.end());
        size_t i = 0, j = 0;
        // Walks both sorted lists together. From {A, B} to {B, C}, A counts as an exit, B advances
        // both sides and C counts as an enter.
        while (i < touching.size() || j < now.size()) {
            if (j == now.size() || (i < touching.size() && touching[i] < now[j]))
                ++exits, ++i;
            else if (i == touching.size() || now[j] < touching[i])
                ++enters, ++j;
            else
                ++i, ++j;
        }
        // Swapping keeps both buffers, so later steps can reuse their capacity.
        touching.swap(now);
    }
};

// Warms up for 150 steps, three seconds of game time, which outlasts Bullet's default two-second
// wait before a resting body may sleep.
void BM_PhysicsStepRawBullet(benchmark::State& state) {
    RawScene scene(static_cast<int>(state.range(0)));
    for (int i = 0; i < 150; ++i)
        scene.step(0.02f);
    // Only the totals are reset. The touching list stays, so pairs already in contact are not
    // counted as new enters.
    scene.enters = scene.exits = 0;
    for (auto _ : state)
        scene.step(0.02f);
    state.counters["enters"] = static_cast<double>(scene.enters);
    state.counters["exits"] = static_cast<double>(scene.exits);
    int awake = 0;
    for (auto& c : scene.cubes)
        if (c->isActive()) ++awake;
    state.counters["awake"] = awake;
}

} // namespace

// The same runs as BM_PhysicsStep, so the two medians divide.
BENCHMARK(BM_PhysicsStepRawBullet)
    ->Arg(100)
    ->Arg(2000)
    ->Iterations(500)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
