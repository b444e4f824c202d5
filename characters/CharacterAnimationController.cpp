/*
 * Measures how fast its own transform moves at each physics step, with a tracker separate from
 * Character's, and drives the animation from that.
 */
#include "characters/CharacterAnimationController.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "utils/VelocityUtil.h"

namespace Code {

LX_REGISTER_COMPONENT(Code::CharacterAnimationController, "CharacterAnimationController")

CharacterAnimationController::CharacterAnimationController() = default;
// Defaulted here because the header only forward-declares VelocityUtil, and unique_ptr needs the
// complete type to delete it.
CharacterAnimationController::~CharacterAnimationController() = default;

void CharacterAnimationController::onCreate() {
    velocityUtil = std::make_unique<Orvix::Utils::VelocityUtil>(transform());
    animator.reset(getComponent<lx::Animator>());
}

void CharacterAnimationController::onPhysicsStep() {
    velocityUtil->Update(lx::time().fixedDeltaTime);
    // Without an Animator on this object the speed is still sampled but goes nowhere.
    if (animator) animator->SetFloat("speed", velocityUtil->speed);
}

} // namespace Code
