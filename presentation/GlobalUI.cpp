/*
 * Blackout and Whiteout share one delayed fade of the overlay's alpha, to 1 and to 0; without an
 * image both do nothing.
 */
#include "presentation/GlobalUI.h"

#include "platform/tween/Tween.h"

namespace Code {

LX_REGISTER_COMPONENT(Code::GlobalUI, "GlobalUI")

void GlobalUI::Blackout(float duration, float delay) {
    FadeTo(1, duration, delay);
}

void GlobalUI::Whiteout(float duration, float delay) {
    FadeTo(0, duration, delay);
}

void GlobalUI::FadeTo(float alpha, float duration, float delay) {
    if (!darkBg) return;
    lx::tween::fade(*darkBg, alpha, duration).setDelay(delay);
}

} // namespace Code
