#include "characters/UserController.h"

#include "flow/OrvixEvents.h"
#include "platform/core/World.h"
#include "platform/input/Joystick.h"
#include "puzzle/AlphabetController.h"
#include "utils/LayerMaskExtensions.h"

namespace Code {

LX_REGISTER_COMPONENT(Code::UserController, "UserController")

void UserController::onCreate() {
    joystick.reset(lx::scene().findObjectOfType<lx::Joystick>());
    input = true;
}

void UserController::onPhysicsStep() {
    // Steering waits for the round: held keys under the menu must not gather cubes while the
    // rivals stand still, and after the end nothing is left to run for.
    if (!input || Orvix::OrvixEvents::gameState != GameState::Game) return;
    // A joystick made after the runner (another template of the same scene) is picked up late.
    if (!joystick) joystick.reset(lx::scene().findObjectOfType<lx::Joystick>());
    if (!joystick) return;
    float dt = lx::time().fixedDeltaTime;
    lx::Vec2 d = lx::normalized(joystick->direction());
    const auto& cfg = Data().config;
    transform().translate(lx::Vec3(d.x * cfg.speed * dt, 0, d.y * cfg.speed * dt), lx::Space::World);
    // Within this level's field and boards, not only the bounds every level shares.
    transform().setPosition(Orvix::Utils::LayerMaskExtensions::Clamp(
        transform().position(), AlphabetController::LevelBounds(cfg.characterMovementBounds)));
}

} // namespace Code
