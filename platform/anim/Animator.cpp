/*
 * Turns the "speed" parameter into a run cycle: each frame advances a phase, eases the swing size
 * and poses limbs and body from both. The body's height at creation is the rest height that the
 * bob is added to.
 */
#include "platform/anim/Animator.h"

#include "platform/core/World.h"

#include <algorithm>
#include <cmath>

namespace lx {

LX_REGISTER_COMPONENT(lx::Animator, "Animator")

float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Animator::onCreate() {
    if (body) bodyBaseY_ = body->localPosition().y;
}

void Animator::onFrame() {
    float dt = World::current().time().deltaTime;
    float speed = std::max(GetFloat("speed"), 0.0f);
    // The remainder keeps the phase within one turn; at speed 2 and 0.45 strides per unit, one
    // second adds 0.9 of a turn.
    phase_ = std::fmod(phase_ + speed * stridesPerUnit * dt * 6.2831853f, 6.2831853f);
    // Ease the swing size so stopping does not snap the limbs straight.
    float target = fullSwingSpeed > 0 ? std::min(speed / fullSwingSpeed, 1.0f) : 1.0f;
    swing_ += (target - swing_) * std::min(dt * 10.0f, 1.0f);
    float s = std::sin(phase_) * swingDegrees * swing_;
    auto pose = [](const Ref<Transform>& t, float deg) {
        if (t) t->setLocalEulerAngles(Vec3(deg, 0, 0));
    };
    pose(leftArm, s);
    pose(rightArm, -s);
    pose(leftLeg, -s);
    pose(rightLeg, s);
    if (body) {
        Vec3 p = body->localPosition();
        p.y = bodyBaseY_ + std::abs(std::sin(phase_)) * bobHeight * swing_;
        body->setLocalPosition(p);
    }
}

} // namespace lx
