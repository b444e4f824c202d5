#pragma once
// Feeds the runner's measured speed to its animator as "speed".
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <memory>

namespace Orvix::Utils {
class VelocityUtil;
}
namespace lx {
class Animator;
}

namespace Code {

class CharacterAnimationController : public lx::Component {
  public:
    CharacterAnimationController();
    ~CharacterAnimationController() override;
    static void describe(lx::Fields<CharacterAnimationController>&) {}

    void onCreate() override;
    /// Every physics step: sample the speed and hand it to the animator.
    void onPhysicsStep() override;

  private:
    std::unique_ptr<Orvix::Utils::VelocityUtil> velocityUtil;
    lx::Ref<lx::Animator> animator;
};

} // namespace Code
