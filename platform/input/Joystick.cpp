/*
 * Turns touch notices into a steering vector that callers poll through direction(). A down inside
 * the area claims one finger and sets the base, updates move the handle and stick, and the up
 * frees them. Base and handle are screen pixels, while the stick is a fraction of the radius.
 */
#include "platform/input/Joystick.h"

#include "platform/core/World.h"

namespace lx {

LX_REGISTER_COMPONENT(lx::Joystick, "Joystick")

float Joystick::radiusPixels() const {
    float h = World::current().system<TouchSystem>().screenSize().y;
    // At a screen height of 1920 the default 110 becomes 165; the floor of 1 keeps fingerUpdate()
    // from dividing by zero.
    return std::max(radius * h / TouchSystem::kReferenceHeight, 1.0f);
}

bool Joystick::inArea(Vec2 screen) const {
    Vec2 size = World::current().system<TouchSystem>().screenSize();
    Vec2 v = screen / size;
    return v.x >= area.x && v.x <= area.x + area.z && v.y >= area.y && v.y <= area.y + area.w;
}

Vec2 Joystick::direction() const {
    // A held finger wins even inside the dead zone, so the keys cannot steer while it rests there.
    if (held()) return stick_;
    if (external_ != Vec2(0)) return glm::length(external_) > 1 ? normalized(external_) : external_;
    if (keyboard) {
        if (auto* k = World::current().findSystem<Keyboard>()) return normalized(k->direction());
    }
    return Vec2(0);
}

void Joystick::onEnable() {
    auto& touch = World::current().system<TouchSystem>();
    downId_ = touch.onFingerDown.add([this](const Finger& f) { fingerDown(f); });
    updateId_ = touch.onFingerUpdate.add([this](const Finger& f) { fingerUpdate(f); });
    upId_ = touch.onFingerUp.add([this](const Finger& f) { fingerUp(f); });
}

// The callbacks capture this, so they must be removed before the component goes away.
void Joystick::onDisable() {
    if (auto* touch = World::current().findSystem<TouchSystem>()) {
        touch->onFingerDown.remove(downId_);
        touch->onFingerUpdate.remove(updateId_);
        touch->onFingerUp.remove(upId_);
    }
    // The finger's up may come after the removal, so the hold has to end here.
    finger_ = kNoFinger;
    stick_ = Vec2(0);
}

void Joystick::fingerDown(const Finger& f) {
    if (held() || f.startedOverControl || !inArea(f.screenPosition)) return;
    finger_ = f.index;
    base_ = handle_ = f.screenPosition;
    stick_ = Vec2(0);
}

void Joystick::fingerUpdate(const Finger& f) {
    if (f.index != finger_ || !f.set) return;
    float r = radiusPixels();
    Vec2 offset = (f.screenPosition - base_) / r;
    float len = glm::length(offset);
    if (len > 1) offset /= len, len = 1;
    handle_ = base_ + offset * r;
    // The dead zone cuts without rescaling: at 0.1, a deflection of 0.09 reads as zero and 0.12
    // stays 0.12, while the handle follows the finger in both cases.
    stick_ = len < deadZone ? Vec2(0) : offset;
}

void Joystick::fingerUp(const Finger& f) {
    if (f.index != finger_) return;
    finger_ = kNoFinger;
    stick_ = Vec2(0);
    handle_ = base_;
}

} // namespace lx
