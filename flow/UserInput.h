#pragma once
// The latest finger state, written by the touch capture and read by the main menu.
#include "platform/content/Fields.h"
#include "platform/core/Math.h"

namespace Orvix::SOCodes {

class UserInput : public lx::DataAsset {
  public:
    /// Whether a finger has just gone down.
    bool fingerDown = false;
    /// Screen pixels.
    lx::Vec2 fingerScreenPoint{0, 0};
    /// Main camera viewport: (0, 0) bottom-left, (1, 1) top-right.
    lx::Vec2 fingerViewPortPoint{0, 0};
    /// Movement since the previous frame, in the touch facility's scaled units.
    lx::Vec2 screenDelta{0, 0};

    void SetDefaults() {
        fingerDown = false;
        fingerScreenPoint = fingerViewPortPoint = screenDelta = lx::Vec2(0, 0);
    }

    static void describe(lx::Fields<UserInput>& f) {
        f("fingerDown", &UserInput::fingerDown)("fingerScreenPoint", &UserInput::fingerScreenPoint)(
            "fingerViewPortPoint", &UserInput::fingerViewPortPoint)("screenDelta", &UserInput::screenDelta);
    }
};

} // namespace Orvix::SOCodes
