#pragma once
// Bullet-side records of bodies and colliders. Only the physics sources include this.
#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsSystem.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace lx {
class Collider;
class Rigidbody;
} // namespace lx

namespace lx::physics::detail {

// Collision groups; every pair we want is spelled out because Bullet's defaults keep
// static and kinematic objects from ever meeting.
enum Group : int {
    kDynamic = 1,
    kKinematic = 2,
    kStatic = 4,
    kBodyTrigger = 8,
    kStaticTrigger = 16,
    kQuery = 32,
    kAllGroups = 63,
};
int maskOf(int group);

// What a btCollisionObject's user index says its user pointer is.
enum Owner : int { kColliderOwner = 1, kBodyOwner = 2 };

struct BodyRec;

struct ColliderRec {
    PhysicsSystem* system = nullptr;
    Collider* collider = nullptr;
    uint64_t serial = 0;
    BodyRec* body = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;      // static colliders and every trigger
    btTransform local = btTransform::getIdentity(); // pose relative to the body
    Vec3 scale{0};
    uint64_t version = ~0ull;
    int child = -1; // index among the body's solid shapes
    bool inWorld = false;
    bool needsResolve = true;
    bool trigger = false;
};

struct BodyRec {
    PhysicsSystem* system = nullptr;
    Rigidbody* rb = nullptr;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<ColliderRec*> solids;   // creation order
    std::vector<ColliderRec*> triggers; // creation order
    uint64_t version = ~0ull;
    bool inWorld = false;
    bool shapeDirty = true;
    bool kinematic = false;
    /// The collider of a solid child shape index, or nullptr.
    ColliderRec* solidAt(int index) const;
};

/// The Bullet body of a component, or nullptr while it is not simulated.
btRigidBody* bodyOf(const Rigidbody& rb);
/// Applies mass, flags, damping, gravity and constraints of the component to its body.
void applyProps(BodyRec& rec);

} // namespace lx::physics::detail
