#pragma once
// What a solid contact notice carries.
#include "platform/core/Math.h"

namespace lx {

class Collider;
class GameObject;
class Rigidbody;

/// One solid contact as seen from the object that receives it.
struct Contact {
    /// The other collider of the pair.
    Collider* collider = nullptr;
    /// The other object: the one holding the other collider's rigid body, else the collider's own.
    GameObject* gameObject = nullptr;
    /// The other collider's rigid body, or nullptr for a static collider.
    Rigidbody* rigidbody = nullptr;
    /// World point of the deepest contact, metres.
    Vec3 point{0};
    /// Unit normal at the point, pointing from the other collider towards the receiver.
    Vec3 normal{0};
    /// Velocity of the receiver relative to the other body at the step, metres per second.
    Vec3 relativeVelocity{0};
};

} // namespace lx
