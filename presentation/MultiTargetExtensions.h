#pragma once
// Tweens of the camera rig's eight framing numbers.
#include "flow/CameraSetting.h"
#include "platform/graphics/CameraRig.h"
#include "platform/tween/Tween.h"

namespace Code {

struct MultiTargetExtensions {
    static lx::Tween DoPitch(lx::CameraRig& rig, float endValue, float duration);
    static lx::Tween DoYaw(lx::CameraRig& rig, float endValue, float duration);
    static lx::Tween DoRoll(lx::CameraRig& rig, float endValue, float duration);
    static lx::Tween DoPaddingUp(lx::CameraRig& rig, float endValue, float duration);
    static lx::Tween DoPaddingDown(lx::CameraRig& rig, float endValue, float duration);
    static lx::Tween DoPaddingLeft(lx::CameraRig& rig, float endValue, float duration);
    static lx::Tween DoPaddingRight(lx::CameraRig& rig, float endValue, float duration);
    static lx::Tween DoSmoothTime(lx::CameraRig& rig, float endValue, float duration);
    /// All eight at once, each to its field of the setting, over `duration` seconds.
    static lx::Sequence DoTo(lx::CameraRig& rig, const Orvix::SOCodes::CameraSetting& setting,
                             float duration);
};

} // namespace Code
