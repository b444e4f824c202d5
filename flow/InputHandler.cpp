/*
 * Turns touch events into values in the shared input record. While enabled it listens to three
 * touch notices and to the boot event, which resets the record; each finger update rewrites the
 * press flag, both positions and the movement. The handlers do nothing when no record is assigned.
 */
#include "flow/InputHandler.h"

#include "flow/OrvixEvents.h"
#include "platform/core/World.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"

namespace Orvix {

LX_REGISTER_COMPONENT(Orvix::InputHandler, "InputHandler")

void InputHandler::onCreate() {
    camera1.reset(lx::Camera::main());
}

void InputHandler::onEnable() {
    auto& touch = lx::World::current().system<lx::TouchSystem>();
    // The ids are kept because onDisable has no other way to name these lambdas when it removes
    // them.
    updateId_ = touch.onFingerUpdate.add([this](const lx::Finger& f) { OnFingerUpdate(f); });
    downId_ = touch.onFingerDown.add([this](const lx::Finger& f) { OnFingerDown(f); });
    upId_ = touch.onFingerUp.add([this](const lx::Finger& f) { OnFingerUp(f); });
    OrvixEvents::OnBootGame.Subscribe(this, &InputHandler::OnBootGame);
}

void InputHandler::onDisable() {
    // The touch system may be absent by now, and then there is nothing to remove.
    if (auto* touch = lx::World::current().findSystem<lx::TouchSystem>()) {
        touch->onFingerUpdate.remove(updateId_);
        touch->onFingerDown.remove(downId_);
        touch->onFingerUp.remove(upId_);
    }
    OrvixEvents::OnBootGame.Unsubscribe(this, &InputHandler::OnBootGame);
}

void InputHandler::OnBootGame(const UserData&) {
    if (input) input->SetDefaults();
}

void InputHandler::OnFingerDown(const lx::Finger&) {
    if (input) input->fingerDown = true;
}

void InputHandler::OnFingerUp(const lx::Finger&) {
    if (input) input->fingerDown = false;
}

void InputHandler::OnFingerUpdate(const lx::Finger& finger) {
    if (!input) return;
    // True just for the update in which the finger lands: for a held finger set and lastSet are
    // both true, which gives false.
    input->fingerDown = finger.set && !finger.lastSet;
    input->fingerScreenPoint = finger.screenPosition;
    lx::Vec3 screen(finger.screenPosition, 0);
    // Without a camera in the scene the screen itself is the viewport.
    lx::Vec3 viewport =
        camera1 ? camera1->screenToViewportPoint(screen) : lx::Screen::get().screenToViewport(screen);
    input->fingerViewPortPoint = lx::Vec2(viewport);
    input->screenDelta = finger.scaledDelta();
}

} // namespace Orvix
