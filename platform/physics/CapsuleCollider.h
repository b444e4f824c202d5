#pragma once
// A capsule collider: a cylinder with half-sphere ends along one local axis.
#include "platform/physics/Collider.h"

namespace lx {

class CapsuleCollider : public Collider {
  public:
    static void describe(Fields<CapsuleCollider>& f);
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    /// Radius of the ends, metres.
    float radius() const { return radius_; }
    void setRadius(float r);
    /// Total height including both ends, metres (never less than twice the radius).
    float height() const { return height_; }
    void setHeight(float h);
    /// Local axis of the capsule: 0 = X, 1 = Y, 2 = Z.
    int direction() const { return direction_; }
    void setDirection(int axis);

  private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

} // namespace lx
