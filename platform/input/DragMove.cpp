/*
 * Moves an object by polling the touch system once a frame, without subscribing to its notices.
 * While a finger is held, its scaled movement moves the object and feeds a smoothed velocity.
 * After release that velocity moves the object until damping ends it.
 */
#include "platform/input/DragMove.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Touch.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace lx {

LX_REGISTER_COMPONENT(lx::DragMove, "DragMove")

void DragMove::onDisable() {
    held_ = false;
    velocity_ = Vec2(0);
}

const Finger* DragMove::pickFinger() const {
    for (const Finger* f : World::current().system<TouchSystem>().touching())
        if (!ignoreFingersOnControls || !f->startedOverControl) return f;
    // The pointer leads into the touch system's finger list, so onFrame() keeps only the id and
    // looks the finger up again each frame.
    return nullptr;
}

void DragMove::moveBy(Vec2 delta) {
    if (delta == Vec2(0)) return;
    if (auto* rect = getComponent<RectTransform>()) {
        rect->anchoredPosition += delta;
        return;
    }
    Transform& t = transform();
    t.setPosition(t.position() + horizontalAxis * delta.x + verticalAxis * delta.y);
}

void DragMove::onFrame() {
    const Time& time = World::current().time();
    TouchSystem& touch = World::current().system<TouchSystem>();

    if (!held_) {
        if (const Finger* f = pickFinger()) {
            held_ = true;
            finger_ = f->index;
            velocity_ = Vec2(0);
        }
    }

    if (held_) {
        const Finger* f = touch.find(finger_);
        if (!f) {
            // Lost without an up notice (a reset): stop where we are.
            held_ = false;
            velocity_ = Vec2(0);
            return;
        }
        // A press and a move can arrive in one frame; lastSet keeps that first jump out of the
        // drag.
        Vec2 delta = f->lastSet ? f->scaledDelta() * sensitivity : Vec2(0);
        moveBy(delta);
        if (time.unscaledDeltaTime > 0) {
            // Average over a few frames so one jittery frame at release does not decide the throw.
            Vec2 now = delta / time.unscaledDeltaTime;
            // From rest, a steady 100 units per second reads 50, then 75, then 87.5.
            velocity_ = velocity_ * 0.5f + now * 0.5f;
        }
        // A lifted finger stays listed for one frame with set false, so its last movement still
        // counts before inertia cuts the speed.
        if (!f->set) {
            held_ = false;
            velocity_ *= std::clamp(inertia, 0.0f, 1.0f);
        }
        return;
    }

    if (velocity_ == Vec2(0) || time.deltaTime <= 0) return;
    moveBy(velocity_ * time.deltaTime);
    // The exponential makes the slowing independent of frame rate: damping 4 over 0.25 s leaves
    // about 37% of the speed, in one step or many.
    velocity_ *= std::exp(-std::max(damping, 0.0f) * time.deltaTime);
    // The decay alone only approaches zero, so a tiny remainder is cut off to end the coasting.
    if (glm::length(velocity_) < 1e-4f) velocity_ = Vec2(0);
}

} // namespace lx
