/*
 * Maps a tween's progress to eased progress. ease limits t to 0..1 and picks a curve, computing
 * the simple ones in place and passing bounce, elastic and flash to helpers. The parameters s and
 * period matter only to the back, elastic and flash curves, and their meaning depends on the
 * family. In-out curves fit an in form into the first half and an out form into the second. The
 * name table at the end pairs curves with their text.
 */
#include "platform/tween/Ease.h"

#include "platform/tween/EaseNames.h"

#include <algorithm>
#include <cmath>

namespace lx {

namespace {
constexpr float kPi = 3.14159265358979f;

// Four parabolas of the same steepness, meeting at height 1. As n is d squared, the first reaches
// 1 at t = 1/d; there the second gives n * (0.5/d)^2 + 0.75 = 1 as well. The added constants are
// the low points of the later bounces.
float outBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float elastic(float t, float amplitude, float period, bool in) {
    // Both ends are returned exactly, so rounding in the sine cannot leave a tween slightly off
    // its target.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // The period is a divisor below, so zero or less is replaced.
    if (period <= 0) period = 0.3f;
    float s;
    // asin needs 1 / amplitude to be at most 1, so smaller amplitudes are raised to 1, where the
    // general formula also gives period / 4. This shift makes the out curve start at 0: the sine
    // term is then -1, cancelled by the final + 1.
    if (amplitude < 1) {
        amplitude = 1;
        s = period / 4;
    } else {
        s = period / (2 * kPi) * std::asin(1 / amplitude);
    }
    if (in) {
        t -= 1;
        return -(amplitude * std::pow(2.0f, 10 * t) * std::sin((t - s) * (2 * kPi) / period));
    }
    return amplitude * std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * kPi) / period) + 1;
}

// Flashes: the value swings between 0 and 1 `count` times and lands on 1; the in, out and
// in-out forms blend the swings in or out over the course of the tween.
float flash(float t, float count, float decay, int form) {
    int n = std::max(1, static_cast<int>(std::lround(count)));
    // An odd number of half swings ends on 1. With n = 2 the value is 0 at the start, 1 at a
    // third, 0 at two thirds and 1 at the end.
    float osc = (1 - std::cos(kPi * (2 * n - 1) * t)) / 2;
    float w = 1;
    if (form == 1) w = t;
    if (form == 2) w = 1 - t;
    if (form == 3) w = 1 - std::fabs(2 * t - 1);
    // Decay fades the swings as t grows, whatever its sign: with decay 1, a quarter of the weight
    // is left at t = 0.75.
    if (decay != 0) w *= std::pow(1 - t, std::fabs(decay));
    // Weight 0 follows plain t and weight 1 the full swing. Both are 1 at the end, so every form
    // lands there.
    return t + (osc - t) * w;
}
} // namespace

float ease(Ease e, float t, float s, float period) {
    if (t <= 0) t = 0;
    if (t >= 1) t = 1;
    switch (e) {
    case Ease::Unset:
        // kDefaultEase must be a real curve: Unset there would recurse without end.
        return ease(kDefaultEase, t, s, period);
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
        return std::sin(t * kPi / 2);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
        // The halves mirror each other and meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives
        // 0.875. The higher powers follow the same pattern.
        return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart:
        return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart:
        return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint:
        return t * t * t * t * t;
    case Ease::OutQuint:
        return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint:
        return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    case Ease::InExpo:
        // The power alone gives about 0.001 at t = 0, so the start is returned exactly; OutExpo
        // does the same at its end.
        return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
        return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        if (t == 0 || t == 1) return t;
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc:
        // The limit on t keeps the value under the root from going negative.
        return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
        return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                        : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    case Ease::InElastic:
        return elastic(t, s, period, true);
    case Ease::OutElastic:
        return elastic(t, s, period, false);
    case Ease::InOutElastic:
        // Each half runs a whole elastic curve at double speed and half height, so s and period
        // apply to each half separately.
        return t < 0.5f ? elastic(t * 2, s, period, true) / 2
                        : 0.5f + elastic(t * 2 - 1, s, period, false) / 2;
    case Ease::InBack:
        // Dips below 0 before rising when s is positive: with s = 1, t = 0.25 gives 0.0625 * (0.5
        // - 1) = -0.03125. With s = 0 it is a plain cubic.
        return t * t * ((s + 1) * t - s);
    case Ease::OutBack: {
        // u runs from -1 to 0, which turns the in curve around, so the overshoot goes past 1 near
        // the end.
        float u = t - 1;
        return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::InOutBack: {
        float s2 = s * 1.525f;
        return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((s2 + 1) * 2 * t - s2)) / 2
                        : (std::pow(2 * t - 2, 2.0f) * ((s2 + 1) * (t * 2 - 2) + s2) + 2) / 2;
    }
    case Ease::InBounce:
        // Reversing both time and value makes the in form out of the out form.
        return 1 - outBounce(1 - t);
    case Ease::OutBounce:
        return outBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    case Ease::Flash:
        // For the flash curves, s is the number of flashes and period the decay.
        return flash(t, s, period, 0);
    case Ease::InFlash:
        return flash(t, s, period, 1);
    case Ease::OutFlash:
        return flash(t, s, period, 2);
    case Ease::InOutFlash:
        return flash(t, s, period, 3);
    }
    // Reached only by a value outside the cases above, which then moves linearly.
    return t;
}

const std::vector<std::pair<const char*, Ease>>& EnumNames<Ease>::names() {
    // Built on the first call and kept, so the returned reference stays valid for later callers. A
    // new curve needs a row here as well as a case in ease.
    static const std::vector<std::pair<const char*, Ease>> n = {
        {"Unset", Ease::Unset},           {"Linear", Ease::Linear},
        {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
        {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},
        {"OutQuad", Ease::OutQuad},       {"InOutQuad", Ease::InOutQuad},
        {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
        {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},
        {"OutQuart", Ease::OutQuart},     {"InOutQuart", Ease::InOutQuart},
        {"InQuint", Ease::InQuint},       {"OutQuint", Ease::OutQuint},
        {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},
        {"OutExpo", Ease::OutExpo},       {"InOutExpo", Ease::InOutExpo},
        {"InCirc", Ease::InCirc},         {"OutCirc", Ease::OutCirc},
        {"InOutCirc", Ease::InOutCirc},   {"InElastic", Ease::InElastic},
        {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
        {"InBack", Ease::InBack},         {"OutBack", Ease::OutBack},
        {"InOutBack", Ease::InOutBack},   {"InBounce", Ease::InBounce},
        {"OutBounce", Ease::OutBounce},   {"InOutBounce", Ease::InOutBounce},
        {"Flash", Ease::Flash},           {"InFlash", Ease::InFlash},
        {"OutFlash", Ease::OutFlash},     {"InOutFlash", Ease::InOutFlash},
    };
    return n;
}

} // namespace lx
