#pragma once
// A box collider.
#include "platform/physics/Collider.h"

namespace lx {

class BoxCollider : public Collider {
  public:
    static void describe(Fields<BoxCollider>& f);
    BoxCollider() : Collider(ColliderShape::Box) {}
    /// Full edge lengths in the object's local space, metres (scaled by the transform).
    Vec3 size() const { return size_; }
    void setSize(Vec3 s);

  private:
    Vec3 size_{1};
};

} // namespace lx
