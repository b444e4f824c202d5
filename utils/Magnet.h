#pragma once
// Pulls the rigid bodies within a radius towards a point, harder the farther they are.
#include "platform/core/Math.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

#include <vector>

class Magnet {
  public:
    /// How the pull is applied.
    lx::ForceMode forceMode = lx::ForceMode::Force;

    /// Pulls every body whose own object has a collider in the sphere: grabForce per metre of distance.
    void Grab(lx::Vec3 position, float radius, float grabForce);
    void Grab(lx::Vec3 position, float radius, float grabForce, unsigned layerMask);
    /// The same; `bodies` gets each body once per collider counted, in query order.
    void Grab(lx::Vec3 position, float radius, float grabForce, std::vector<lx::Rigidbody*>& bodies);
    void Grab(lx::Vec3 position, float radius, float grabForce, unsigned layerMask,
              std::vector<lx::Rigidbody*>& bodies);
};
