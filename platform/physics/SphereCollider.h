#pragma once
// A sphere collider.
#include "platform/physics/Collider.h"

namespace lx {

class SphereCollider : public Collider {
  public:
    static void describe(Fields<SphereCollider>& f);
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    /// Radius in metres, scaled by the largest axis of the transform's scale.
    float radius() const { return radius_; }
    void setRadius(float r);

  private:
    float radius_ = 0.5f;
};

} // namespace lx
