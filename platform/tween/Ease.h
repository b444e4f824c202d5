#pragma once
// Easing curves: map a tween's progress in [0, 1] to its eased progress.
#include <cstdint>

namespace lx {

/// Easing curves; Unset means the tween facility's default (kDefaultEase).
enum class Ease : uint8_t {
    Unset,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
};

/// The ease a tween uses when none is set: out-quad (fast start, gentle landing).
inline constexpr Ease kDefaultEase = Ease::OutQuad;
/// Standard overshoot of the back eases.
inline constexpr float kDefaultOvershoot = 1.70158f;

/// Eased progress of `t` in [0, 1]. `overshoot` is the back eases' overshoot, the elastic
/// eases' amplitude and the flash eases' flash count; `period` is the elastic period
/// (0 picks 0.3) and the flash eases' decay.
float ease(Ease e, float t, float overshoot = kDefaultOvershoot, float period = 0);

} // namespace lx
