/*
 * Holds a body component's settings and carries them, with pushes and teleports, to its Bullet
 * body. Enabling adds the component to the running PhysicsSystem; disabling or destroying removes
 * it through the system kept in its record, and rec_ is null while it is not simulated. Setters
 * whose value Bullet also holds store it first and then call bodyChanged, and applyProps turns the
 * stored settings into mass, flags, gravity and axis factors. Pushes and velocity changes need a
 * dynamic Bullet body and are otherwise dropped, whereas setPosition moves the transform even
 * without one.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/content/Content.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace lx {

template <> struct EnumFlags<RigidbodyConstraints> : std::true_type {};
template <> struct EnumNames<RigidbodyConstraints> {
    static const std::vector<std::pair<const char*, RigidbodyConstraints>>& names() {
        using C = RigidbodyConstraints;
        // The last three names cover several bits: FreezePosition is 2 + 4 + 8 = 14,
        // FreezeRotation is 16 + 32 + 64 = 112, and FreezeAll is 126.
        static const std::vector<std::pair<const char*, C>> n{
            {"None", C::None},
            {"FreezePositionX", C::FreezePositionX},
            {"FreezePositionY", C::FreezePositionY},
            {"FreezePositionZ", C::FreezePositionZ},
            {"FreezeRotationX", C::FreezeRotationX},
            {"FreezeRotationY", C::FreezeRotationY},
            {"FreezeRotationZ", C::FreezeRotationZ},
            {"FreezePosition", C::FreezePosition},
            {"FreezeRotation", C::FreezeRotation},
            {"FreezeAll", C::FreezeAll},
        };
        return n;
    }
};

// Binds the fields themselves, not the setters, so a mass written this way skips the clamp in
// setMass; applyProps applies the same floor for that reason.
void Rigidbody::describe(Fields<Rigidbody>& f) {
    f("mass", &Rigidbody::mass_);
    f("drag", &Rigidbody::drag_);
    f("angularDrag", &Rigidbody::angularDrag_);
    f("useGravity", &Rigidbody::useGravity_);
    f("isKinematic", &Rigidbody::isKinematic_);
    f("constraints", &Rigidbody::constraints_);
}

LX_REGISTER_COMPONENT(lx::Rigidbody, "Rigidbody")

using physics::fromBt;
using physics::toBt;
using physics::detail::bodyOf;

namespace physics::detail {

void applyProps(BodyRec& rec) {
    Rigidbody& r = *rec.rb;
    btRigidBody& body = *rec.body;
    rec.kinematic = r.isKinematic();
    // Read before setMassProps, which itself changes the static flag; both branches build their
    // final flags from this copy.
    int flags = body.getCollisionFlags();
    if (rec.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        // Mass 0 marks a body static; a kinematic one must stay among the moving bodies.
        body.setCollisionFlags((flags & ~btCollisionObject::CF_STATIC_OBJECT) |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
        // A sleeping kinematic body would stop following its transform, so it is kept from ever
        // falling asleep.
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        float mass = std::max(r.mass(), 1e-6f);
        btVector3 inertia(0, 0, 0);
        btCollisionShape* shape = body.getCollisionShape();
        // An empty shape has no inertia of its own. For a solid ball it is 2/5 * m * r², so r =
        // 0.5 gives the factor 0.1.
        if (!shape || shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE)
            inertia = btVector3(0.1f, 0.1f, 0.1f) * mass; // a half-metre ball
        else
            shape->calculateLocalInertia(mass, inertia);
        body.setCollisionFlags(
            flags & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
        // Forced, because a plain setActivationState cannot leave DISABLE_DEACTIVATION, which a
        // formerly kinematic body still carries.
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    body.setDamping(0, 0); // drag is applied per step as 1 / (1 + dt * drag)
    if (r.useGravity()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Must follow setMassProps: Bullet stores gravity as a force, scaled by the mass held at
        // this moment.
        body.setGravity(rec.system ? toBt(rec.system->gravity()) : btVector3(0, -9.81f, 0));
    } else {
        // The flag stops the Bullet world from putting its own gravity back on this body.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    auto c = r.constraints();
    using C = RigidbodyConstraints;
    // A factor of 0 cancels forces and impulses along that world axis: FreezePositionY alone gives
    // (1, 0, 1).
    body.setLinearFactor(btVector3(hasAny(c, C::FreezePositionX) ? 0 : 1,
                                   hasAny(c, C::FreezePositionY) ? 0 : 1,
                                   hasAny(c, C::FreezePositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3(hasAny(c, C::FreezeRotationX) ? 0 : 1,
                                    hasAny(c, C::FreezeRotationY) ? 0 : 1,
                                    hasAny(c, C::FreezeRotationZ) ? 0 : 1));
}

} // namespace physics::detail

Rigidbody::~Rigidbody() {
    if (rec_) rec_->system->removeBody(this);
}

void Rigidbody::onEnable() {
    PhysicsSystem::get().addBody(this);
}
void Rigidbody::onDisable() {
    if (rec_) rec_->system->removeBody(this);
}

void Rigidbody::setMass(float kg) {
    // Zero, negative, infinite and NaN masses all become 1e-6, since Bullet would read a mass of 0
    // as static.
    mass_ = std::isfinite(kg) && kg > 0 ? kg : 1e-6f;
    if (rec_) rec_->system->bodyChanged(this);
}
void Rigidbody::setIsKinematic(bool k) {
    if (k == isKinematic_) return;
    isKinematic_ = k;
    if (rec_) rec_->system->bodyChanged(this);
}
void Rigidbody::setUseGravity(bool g) {
    useGravity_ = g;
    if (rec_) rec_->system->bodyChanged(this);
}
// No bodyChanged here or in setAngularDrag: Bullet's own damping stays 0, so there is nothing in
// the body to refresh.
void Rigidbody::setDrag(float d) {
    drag_ = std::max(d, 0.0f);
}
void Rigidbody::setAngularDrag(float d) {
    angularDrag_ = std::max(d, 0.0f);
}
void Rigidbody::setConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    if (rec_) rec_->system->bodyChanged(this);
}

Vec3 Rigidbody::position() const {
    if (auto* b = bodyOf(*this)) return fromBt(b->getWorldTransform().getOrigin());
    return transform().position();
}
// Moves the transform and the Bullet body together, keeping the body's rotation and velocity.
void Rigidbody::setPosition(Vec3 p) {
    transform().setPosition(p);
    transform().snapDrawnPose(); // a teleport, even inside a physics step
    if (auto* b = bodyOf(*this)) {
        btTransform x = b->getWorldTransform();
        x.setOrigin(toBt(p));
        b->setWorldTransform(x);
        if (!isKinematic_) {
            // Bullet interpolates from this second pose, so leaving it behind would show the body
            // sliding from its old place.
            b->setInterpolationWorldTransform(x);
            b->activate(true);
        } else {
            // Bullet reads a kinematic body's pose from its motion state on each step, so the old
            // pose there would undo the teleport.
            rec_->motion->setWorldTransform(x);
        }
    }
}
Quat Rigidbody::rotation() const {
    if (auto* b = bodyOf(*this)) return fromBt(b->getWorldTransform().getRotation());
    return transform().rotation();
}
Vec3 Rigidbody::velocity() const {
    if (auto* b = bodyOf(*this)) return fromBt(b->getLinearVelocity());
    return Vec3(0);
}
void Rigidbody::setVelocity(Vec3 v) {
    if (auto* b = bodyOf(*this); b && !isKinematic_) {
        b->setLinearVelocity(toBt(v));
        // Bullet does not integrate sleeping bodies, so the new velocity would otherwise have no
        // effect until something woke it.
        b->activate(true);
    }
}
Vec3 Rigidbody::angularVelocity() const {
    if (auto* b = bodyOf(*this)) return fromBt(b->getAngularVelocity());
    return Vec3(0);
}
void Rigidbody::setAngularVelocity(Vec3 w) {
    if (auto* b = bodyOf(*this); b && !isKinematic_) {
        b->setAngularVelocity(toBt(w));
        b->activate(true);
    }
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    btRigidBody* b = bodyOf(*this);
    // The sum is a cheap test of all three components: one NaN or infinity makes it non-finite.
    if (!b || isKinematic_ || !std::isfinite(f.x + f.y + f.z)) return;
    b->activate(true);
    // With f = 10 along x on a 2 kg body, Force accelerates it by 5 m/s² and Acceleration by 10
    // m/s², while Impulse adds 5 m/s and VelocityChange 10 m/s.
    switch (mode) {
    case ForceMode::Force:
        b->applyCentralForce(toBt(f));
        break;
    case ForceMode::Acceleration:
        b->applyCentralForce(toBt(f * mass_));
        break;
    case ForceMode::Impulse:
        b->applyCentralImpulse(toBt(f));
        break;
    case ForceMode::VelocityChange:
        // Setting a velocity bypasses the axis factors that Bullet applies to forces and impulses,
        // so frozen axes are masked by hand.
        b->setLinearVelocity(b->getLinearVelocity() + toBt(f) * b->getLinearFactor());
        break;
    }
}

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
    btRigidBody* b = bodyOf(*this);
    if (!b || isKinematic_ || !std::isfinite(t.x + t.y + t.z)) return;
    b->activate(true);
    btVector3 v = toBt(t);
    switch (mode) {
    case ForceMode::Force:
        b->applyTorque(v);
        break;
    case ForceMode::Acceleration:
        // Inverting the inverse world inertia gives the inertia itself, so the torque produces
        // angular acceleration v whatever the body's mass and shape.
        b->applyTorque(b->getInvInertiaTensorWorld().inverse() * v);
        break;
    case ForceMode::Impulse:
        b->applyTorqueImpulse(v);
        break;
    case ForceMode::VelocityChange:
        b->setAngularVelocity(b->getAngularVelocity() + v * b->getAngularFactor());
        break;
    }
}

void Rigidbody::addExplosionForce(float strength, Vec3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!bodyOf(*this) || isKinematic_) return;
    Vec3 p = position();
    float distance = glm::length(p - centre);
    if (radius > 0 && distance > radius) return;
    // Linear in the distance to the real centre, not the lowered one: strength 100 and radius 4 at
    // distance 1 give 75. A radius of 0 or less means no limit and no falloff.
    float falloff = radius > 0 ? 1 - distance / radius : 1;
    // Aiming from below the centre tips the push upwards.
    Vec3 dir = normalized(p - (centre - Vec3(0, upwardsModifier, 0)));
    addForce(dir * (strength * falloff), mode);
}

bool Rigidbody::isSleeping() const {
    auto* b = bodyOf(*this);
    // False for kinematic bodies and for those not simulated, not only for awake ones.
    return b && !isKinematic_ && !b->isActive();
}
void Rigidbody::wakeUp() {
    if (auto* b = bodyOf(*this)) b->activate(true);
}

} // namespace lx
