/*
 * Exposes a sphere's radius after the fields its base describes, and calls shapeChanged whenever
 * the radius is set.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/content/Content.h"

namespace lx {

void SphereCollider::describe(Fields<SphereCollider>& f) {
    describeBase(f);
    f("radius", &SphereCollider::radius_);
}

void SphereCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

} // namespace lx

LX_REGISTER_COMPONENT(lx::SphereCollider, "SphereCollider")
