#pragma once
// The size of the window (or of the headless stand-in) that the camera draws into.
#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace lx {

/// Window size in pixels; the window writes it, headless runs keep the portrait default.
class Screen : public Subsystem {
  public:
    /// Drawable width in pixels.
    int width = 720;
    /// Drawable height in pixels.
    int height = 1280;
    /// Drawable pixels per window point (2 on a high-DPI display).
    float pixelRatio = 1;

    /// Width over height.
    float aspect() const { return height > 0 ? float(width) / float(height) : 1.0f; }
    /// Screen pixels (origin bottom left, y up) to viewport units in [0, 1]; z passes through.
    Vec3 screenToViewport(Vec3 screen) const {
        return {width > 0 ? screen.x / float(width) : 0.0f, height > 0 ? screen.y / float(height) : 0.0f,
                screen.z};
    }

    /// The running world's screen.
    static Screen& get() { return World::current().system<Screen>(); }
};

} // namespace lx
