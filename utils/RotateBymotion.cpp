/*
 * Measures the object's velocity each physics step and turns the object to face along it. onCreate
 * builds the tracker that onPhysicsStep uses, so it must run first.
 */
#include "utils/RotateBymotion.h"

#include "platform/content/Content.h"
#include "platform/core/World.h"

namespace Code::Utils {

void RotateBymotion::describe(lx::Fields<RotateBymotion>& f) {
    f("rotateSpeed", &RotateBymotion::rotateSpeed);
}

void RotateBymotion::onCreate() {
    velocityUtil = std::make_unique<Orvix::Utils::VelocityUtil>(&transform());
}

void RotateBymotion::onPhysicsStep() {
    velocityUtil->Update();
    lx::Vec3 motion = velocityUtil->Motion();
    // Squared length, so motion below about 0.00001 units per second keeps the current heading.
    if (glm::dot(motion, motion) < 9.99999944e-11f) return;
    lx::Quat target = lx::lookRotation(lx::normalized(motion), lx::kUp);
    float dt = lx::time().fixedDeltaTime;
    // At 45 degrees per second, a 0.02 s step turns at most 0.9 degrees.
    transform().setRotation(lx::rotateTowards(transform().rotation(), target, rotateSpeed * dt));
}

} // namespace Code::Utils

LX_REGISTER_COMPONENT(Code::Utils::RotateBymotion, "RotateBymotion")
