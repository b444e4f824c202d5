/*
 * Publishes the box's fields and reports a new size through the base class's shapeChanged().
 */
#include "platform/physics/BoxCollider.h"

#include "platform/content/Content.h"

namespace lx {

void BoxCollider::describe(Fields<BoxCollider>& f) {
    describeBase(f);
    f("size", &BoxCollider::size_);
}

void BoxCollider::setSize(Vec3 s) {
    size_ = s;
    shapeChanged();
}

} // namespace lx

LX_REGISTER_COMPONENT(lx::BoxCollider, "BoxCollider")
