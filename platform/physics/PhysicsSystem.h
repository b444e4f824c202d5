#pragma once
// The physics world of a World: keeps bodies and colliders in step with their transforms,
// runs one simulation step per fixed step and delivers trigger and contact notices after it.
#include "platform/core/Math.h"
#include "platform/core/World.h"

#include <memory>
#include <vector>

namespace lx {

class Collider;
class Rigidbody;

/// Every layer bit set.
inline constexpr unsigned kAllLayers = 0xffffffffu;

class PhysicsSystem : public Subsystem {
  public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    /// The running world's physics.
    static PhysicsSystem& get();

    /// Gravity, metres per second squared; (0, -9.81, 0) by default.
    Vec3 gravity() const;
    void setGravity(Vec3 g);

    /// Colliders overlapping a sphere (triggers included) whose object's layer is in `layerMask`,
    /// in creation order.
    std::vector<Collider*> overlapSphere(Vec3 centre, float radius, unsigned layerMask = kAllLayers);
    /// The same into a caller's list (cleared first), so a hot path need not allocate.
    void overlapSphere(Vec3 centre, float radius, unsigned layerMask, std::vector<Collider*>& out);

    /// Simulation steps run so far.
    long long stepCount() const;
    /// Bodies and colliders currently in the simulation.
    size_t bodyCount() const;
    size_t colliderCount() const;

    // --- stage hooks -------------------------------------------------------------------
    int order() const override { return -100; }
    void onPhysicsStep(World& world, float dt) override;
    void onSceneTeardown(World& world) override;
    void onSceneCleared(World& world) override;

    // --- engine bookkeeping, called by the physics components ----------------------------
    void addCollider(Collider* c);
    /// `notify` false when the collider is freed without its disable step (the world is going away).
    void removeCollider(Collider* c, bool notify = true);
    void colliderChanged(Collider* c);
    void addBody(Rigidbody* rb);
    void removeBody(Rigidbody* rb);
    void bodyChanged(Rigidbody* rb);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

namespace physics {
/// Colliders overlapping a sphere of `radius` metres around `centre`, on the layers of `layerMask`.
std::vector<Collider*> overlapSphere(Vec3 centre, float radius, unsigned layerMask = kAllLayers);
} // namespace physics

} // namespace lx
