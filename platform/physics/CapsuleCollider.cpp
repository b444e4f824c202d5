/*
 * Publishes the capsule's fields and reports changes of radius, height or axis through
 * shapeChanged(). Each setter stores its value first, so the collider already holds it when the
 * physics system is told.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/content/Content.h"

namespace lx {

void CapsuleCollider::describe(Fields<CapsuleCollider>& f) {
    describeBase(f);
    f("radius", &CapsuleCollider::radius_);
    f("height", &CapsuleCollider::height_);
    f("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}
void CapsuleCollider::setHeight(float h) {
    height_ = h;
    shapeChanged();
}
void CapsuleCollider::setDirection(int axis) {
    direction_ = axis;
    shapeChanged();
}

} // namespace lx

LX_REGISTER_COMPONENT(lx::CapsuleCollider, "CapsuleCollider")
