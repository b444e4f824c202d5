#pragma once
// A rigid body driven by the physics step: dynamic (forces, gravity) or kinematic (follows its transform).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <cstdint>

namespace lx {

template <class T> class Fields;

namespace physics::detail {
struct BodyRec;
}

/// How addForce changes a body's motion.
enum class ForceMode {
    Force,         ///< newtons, spread over the next step; depends on mass
    Acceleration,  ///< metres per second squared over the next step; ignores mass
    Impulse,       ///< newton-seconds, at once; depends on mass
    VelocityChange ///< metres per second, at once; ignores mass
};

/// Axes a body may not move along or turn about; combine with |.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) | uint32_t(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) & uint32_t(b));
}
/// Whether any of the flags of `b` is set in `a`.
constexpr bool hasAny(RigidbodyConstraints a, RigidbodyConstraints b) {
    return (uint32_t(a) & uint32_t(b)) != 0;
}

class Rigidbody : public Component {
  public:
    static void describe(Fields<Rigidbody>& f);
    ~Rigidbody() override;

    /// Mass in kilograms (dynamic bodies only; at least a small positive value).
    float mass() const { return mass_; }
    void setMass(float kg);
    /// Kinematic bodies follow their transform and ignore forces; dynamic ones are moved by physics.
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool k);
    /// Whether gravity pulls the body.
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool g);
    /// Linear damping per second, 0 = none.
    float drag() const { return drag_; }
    void setDrag(float d);
    /// Angular damping per second.
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    /// Frozen axes of movement and rotation.
    RigidbodyConstraints constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints c);

    /// World position as the physics engine holds it, metres (the transform's when not simulated).
    Vec3 position() const;
    /// Teleports the body (and its transform) to a world position, metres.
    void setPosition(Vec3 p);
    /// World rotation as the physics engine holds it.
    Quat rotation() const;
    /// Linear velocity, metres per second (kinematic: measured from its last move).
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    /// Angular velocity, radians per second about world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);

    /// Adds a force or velocity change at the centre of mass; no effect on kinematic bodies.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// Adds a torque (same modes, about world axes).
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// Pushes away from `centre`: full `strength` at the centre, falling to 0 at `radius` metres;
    /// the push is aimed from a point `upwardsModifier` metres below the centre, lifting the body.
    void addExplosionForce(float strength, Vec3 centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);
    /// Whether the physics engine has put the body to sleep.
    bool isSleeping() const;
    /// Wakes a sleeping body.
    void wakeUp();

    void onEnable() override;
    void onDisable() override;

    /// Engine bookkeeping: the simulation record, nullptr while not simulated.
    physics::detail::BodyRec* physicsRecord() const { return rec_; }

  private:
    friend class PhysicsSystem;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    physics::detail::BodyRec* rec_ = nullptr;
};

} // namespace lx
