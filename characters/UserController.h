#pragma once
// Moves the player's runner from the on-screen joystick every physics step, inside the bounds.
#include "characters/ControllerBase.h"
#include "platform/content/Fields.h"
#include "platform/core/Ref.h"

namespace lx {
class Joystick;
}

namespace Code {

class UserController : public ControllerBase {
  public:
    static void describe(lx::Fields<UserController>&) {}

    void onCreate() override;
    /// Every physics step: full speed in the joystick's direction, then clamped into the bounds.
    void onPhysicsStep() override;

  private:
    lx::Ref<lx::Joystick> joystick;
};

} // namespace Code
