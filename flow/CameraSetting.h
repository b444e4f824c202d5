#pragma once
// A camera rig pose that the camera framing moves the rig to.
#include "platform/content/Fields.h"

namespace Orvix::SOCodes {

class CameraSetting : public lx::DataAsset {
  public:
    float pitch = 0, yaw = 0, roll = 0;
    float paddingLeft = 0, paddingRight = 0, paddingUp = 0, paddingDown = 0;
    /// Seconds.
    float moveSmoothTime = 0.19f;

    static void describe(lx::Fields<CameraSetting>& f) {
        f("pitch", &CameraSetting::pitch)("yaw", &CameraSetting::yaw)("roll", &CameraSetting::roll)(
            "paddingLeft", &CameraSetting::paddingLeft)("paddingRight", &CameraSetting::paddingRight)(
            "paddingUp", &CameraSetting::paddingUp)("paddingDown", &CameraSetting::paddingDown)(
            "moveSmoothTime", &CameraSetting::moveSmoothTime);
    }
};

} // namespace Orvix::SOCodes
