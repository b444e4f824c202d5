#pragma once
// Measures how fast one transform moves, one sample per frame or per physics step.
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace Orvix::Utils {

class VelocityUtil {
  public:
    /// Binds a tracker to `transform`; takes no sample.
    explicit VelocityUtil(lx::Transform* transform);
    explicit VelocityUtil(lx::Transform& transform) : VelocityUtil(&transform) {}

    /// One sample over the current time step (the frame's, or the physics step's inside one).
    void Update();
    /// One sample over `dt` seconds of scaled game time.
    void Update(float dt);

    /// Forgets the past: the next sample measures from where the transform is now, and Motion is 0
    /// until then. For owners that appear or are moved by hand, so a teleport reads as no speed.
    void Reset();

    /// Velocity of the last sample, world units per second.
    lx::Vec3 Motion() const { return motion_; }

    /// Length of Motion.
    float speed = 0;

  private:
    lx::Ref<lx::Transform> _transform;
    lx::Vec3 lastPosition{0};
    lx::Vec3 motion_{0};
};

} // namespace Orvix::Utils
