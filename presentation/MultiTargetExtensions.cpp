/*
 * Animates single float fields of a camera rig, or all eight framing values together towards a
 * camera setting. Each public tween picks its field by member pointer and hands it to one shared
 * helper, which builds the getter, the setter and the tie to the rig's lifetime. The combined call
 * gathers those same tweens into one sequence, so a further framing field needs its own tween and
 * a join there.
 */
#include "presentation/MultiTargetExtensions.h"

namespace Code {

namespace {
// The tween ends quietly with the rig, so it never writes into a destroyed component.
lx::Tween field(lx::CameraRig& rig, float lx::CameraRig::*member, float endValue, float duration) {
    lx::CameraRig* r = &rig;
    // Both lambdas copy the rig pointer and the member pointer, because the tween runs them after
    // this call has returned.
    lx::Tween t = lx::tween::to([r, member] { return r->*member; }, [r, member](float v) { r->*member = v; },
                                endValue, duration);
    t.setTarget(r, r->lifeToken());
    return t;
}
} // namespace

lx::Tween MultiTargetExtensions::DoPitch(lx::CameraRig& rig, float v, float d) {
    return field(rig, &lx::CameraRig::pitch, v, d);
}
lx::Tween MultiTargetExtensions::DoYaw(lx::CameraRig& rig, float v, float d) {
    return field(rig, &lx::CameraRig::yaw, v, d);
}
lx::Tween MultiTargetExtensions::DoRoll(lx::CameraRig& rig, float v, float d) {
    return field(rig, &lx::CameraRig::roll, v, d);
}
lx::Tween MultiTargetExtensions::DoPaddingUp(lx::CameraRig& rig, float v, float d) {
    return field(rig, &lx::CameraRig::paddingUp, v, d);
}
lx::Tween MultiTargetExtensions::DoPaddingDown(lx::CameraRig& rig, float v, float d) {
    return field(rig, &lx::CameraRig::paddingDown, v, d);
}
lx::Tween MultiTargetExtensions::DoPaddingLeft(lx::CameraRig& rig, float v, float d) {
    return field(rig, &lx::CameraRig::paddingLeft, v, d);
}
lx::Tween MultiTargetExtensions::DoPaddingRight(lx::CameraRig& rig, float v, float d) {
    return field(rig, &lx::CameraRig::paddingRight, v, d);
}
lx::Tween MultiTargetExtensions::DoSmoothTime(lx::CameraRig& rig, float v, float d) {
    return field(rig, &lx::CameraRig::moveSmoothTime, v, d);
}

lx::Sequence MultiTargetExtensions::DoTo(lx::CameraRig& rig, const Orvix::SOCodes::CameraSetting& s,
                                         float duration) {
    lx::Sequence seq = lx::tween::sequence();
    // The append opens the step and the joins run beside it: with a duration of 0.5 all fields
    // arrive after 0.5 s, not one after another in 4 s. End values are passed as plain floats, so
    // the setting need not outlive the call.
    seq.append(DoPitch(rig, s.pitch, duration));
    seq.join(DoYaw(rig, s.yaw, duration));
    seq.join(DoRoll(rig, s.roll, duration));
    seq.join(DoPaddingDown(rig, s.paddingDown, duration));
    seq.join(DoPaddingUp(rig, s.paddingUp, duration));
    seq.join(DoPaddingLeft(rig, s.paddingLeft, duration));
    seq.join(DoPaddingRight(rig, s.paddingRight, duration));
    seq.join(DoSmoothTime(rig, s.moveSmoothTime, duration));
    return seq;
}

} // namespace Code
