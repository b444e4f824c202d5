#pragma once
// Base of the collider shapes: solid or trigger, on a body's object or its descendants, or static.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Contact.h"

#include <cstdint>

namespace lx {

template <class T> class Fields;
class Rigidbody;

namespace physics::detail {
struct ColliderRec;
}

/// The kind of shape behind a Collider.
enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
  public:
    ~Collider() override;

    /// Shape kind of the concrete collider.
    ColliderShape shape() const { return shape_; }
    /// Triggers report enter and exit and push nothing; solid colliders collide and report contacts.
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool t);
    /// Centre of the shape in the object's local space, metres.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);
    /// The body this collider moves with (on its object or the nearest ancestor), or nullptr when static.
    Rigidbody* attachedRigidbody() const;
    /// Creation serial: the order in which notices of one step are delivered.
    uint64_t serial() const { return serial_; }

    void onEnable() override;
    void onDisable() override;

  protected:
    explicit Collider(ColliderShape s);
    /// Rebuilds the physics shape after a size change.
    void shapeChanged();
    template <class T> static void describeBase(Fields<T>& f) {
        f("isTrigger", static_cast<bool T::*>(&Collider::isTrigger_));
        f("center", static_cast<Vec3 T::*>(&Collider::center_));
    }

  private:
    friend class PhysicsSystem;
    ColliderShape shape_;
    bool isTrigger_ = false;
    Vec3 center_{0};
    uint64_t serial_ = 0;
    physics::detail::ColliderRec* rec_ = nullptr;
};

} // namespace lx
