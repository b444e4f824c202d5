#pragma once
// On-screen joystick: a drag that starts anywhere in its area steers; the stick floats under the finger.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/input/Touch.h"

namespace lx {

class Joystick : public Component {
  public:
    /// Area that accepts a drag, in viewport units: (x, y) of the bottom-left corner, then width, height.
    Vec4 area{0, 0, 1, 1};
    /// Handle travel in pixels at the reference height of 1280 (scaled with the screen).
    float radius = 110;
    /// Deflections below this fraction of the radius read as no direction.
    float deadZone = 0.1f;
    /// Whether held arrow keys and WASD steer when no finger does.
    bool keyboard = true;

    static void describe(Fields<Joystick>& f) {
        f("area", &Joystick::area)("radius", &Joystick::radius)("deadZone", &Joystick::deadZone)(
            "keyboard", &Joystick::keyboard);
    }

    /// Direction: x to the right, y upward; length 0 to 1 (keys give unit length).
    Vec2 direction() const;
    /// Whether a finger holds the stick.
    bool held() const { return finger_ != kNoFinger; }
    /// Centre of the floating stick, pixels from the bottom-left corner.
    Vec2 basePosition() const { return base_; }
    /// Where the handle is drawn, pixels from the bottom-left corner (within the radius of the base).
    Vec2 handlePosition() const { return handle_; }
    /// Radius in screen pixels.
    float radiusPixels() const;

    /// Programmatic steering (bots, tools): used while no finger holds the stick; zero releases it.
    void setExternalDirection(Vec2 d) { external_ = d; }

    void onEnable() override;
    void onDisable() override;

  private:
    static constexpr long long kNoFinger = -0x7fffffffffffffffLL;
    bool inArea(Vec2 screen) const;
    void fingerDown(const Finger& f);
    void fingerUpdate(const Finger& f);
    void fingerUp(const Finger& f);

    long long finger_ = kNoFinger;
    Vec2 base_{0};
    Vec2 handle_{0};
    Vec2 stick_{0};
    Vec2 external_{0};
    Notice<const Finger&>::Id downId_ = 0, updateId_ = 0, upId_ = 0;
};

} // namespace lx
