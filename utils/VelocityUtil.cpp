#include "utils/VelocityUtil.h"

#include "platform/core/World.h"

#include <cmath>

namespace Orvix::Utils {

VelocityUtil::VelocityUtil(lx::Transform* transform) : _transform(transform) {}

void VelocityUtil::Reset() {
    if (lx::Transform* t = _transform.get()) lastPosition = t->position();
    motion_ = lx::Vec3(0);
    speed = 0;
}

void VelocityUtil::Update() {
    Update(lx::time().deltaTime);
}

void VelocityUtil::Update(float dt) {
    lx::Transform* t = _transform.get();
    if (!t) return; // the owner is going away; keep the last sample
    lx::Vec3 p = t->position();
    // A zero step gives not-a-number on purpose: nothing can be measured over no time.
    motion_ = lx::Vec3((p.x - lastPosition.x) / dt, (p.y - lastPosition.y) / dt, (p.z - lastPosition.z) / dt);
    speed = std::sqrt(motion_.x * motion_.x + motion_.y * motion_.y + motion_.z * motion_.z);
    lastPosition = p;
}

} // namespace Orvix::Utils
