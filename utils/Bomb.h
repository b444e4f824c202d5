#pragma once
// Blows the rigid bodies within a radius away from a point.
#include "platform/core/Math.h"
#include "platform/physics/PhysicsSystem.h"

#include <vector>

namespace lx {
class Rigidbody;
}

namespace Code::Utils {

class Bomb {
  public:
    /// An explosion impulse on every body whose own object has a collider in the sphere.
    void Explode(lx::Vec3 position, float radius, float explosionForce, float upwardsModifier);
    void Explode(lx::Vec3 position, float radius, float explosionForce, float upwardsModifier,
                 unsigned layerMask);
    /// The same; `bodies` gets each body once per collider counted, in query order.
    void Explode(lx::Vec3 position, float radius, float explosionForce, float upwardsModifier,
                 std::vector<lx::Rigidbody*>& bodies);
    void Explode(lx::Vec3 position, float radius, float explosionForce, float upwardsModifier,
                 unsigned layerMask, std::vector<lx::Rigidbody*>& bodies);
};

} // namespace Code::Utils
