#include "presentation/StarExtraTween.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "utils/Extensions.h"

StarExtraTween::StarExtraTween() : scaleDuration(0.2f), fadeDuration(0.2f), rotateDuration(0.2f) {}

void StarExtraTween::onCreate() {
    if (auto* image = getComponent<lx::Image>()) lx::tween::fade(*image, 0, 0);
    if (auto* text = getComponent<lx::Text>()) lx::tween::fade(*text, 0, 0);
}

void StarExtraTween::onStart() {
    scaleDelay += overallDelay;
    fadeDelay += overallDelay;
    rotateDelay += overallDelay;
    punchDelay += overallDelay;
    auto* image = getComponent<lx::Image>();
    auto* text = getComponent<lx::Text>();
    if (text) lx::tween::fade(*text, 1, fadeDuration).setEase(fadeEase).setDelay(fadeDelay);
    if (image) lx::tween::fade(*image, 1, fadeDuration).setEase(fadeEase).setDelay(fadeDelay);
    lx::Ref<StarExtraTween> self(this);
    lx::tween::scale(transform(), 1.0f, scaleDuration)
        .setEase(scaleEase)
        .setDelay(scaleDelay)
        .onComplete([self] {
            if (!self) return;
            if (self->starParticle)
                self->starParticle->gameObject().setActive(true);
            else
                lx::log::error(self->name() + ": star particle is not wired", &self->gameObject());
        });

    float a = static_cast<float>(Orvix::Utils::Extensions::WithRandomSign(60, 0.5f));
    // Snap to the tilt, then swing back to where it was.
    lx::tween::rotateBy(transform(), lx::Vec3(0, 0, a), 0).setEase(lx::Ease::OutSine).setDelay(rotateDelay);
    lx::tween::rotateBy(transform(), lx::Vec3(0, 0, -a), rotateDuration)
        .setEase(lx::Ease::OutSine)
        .setDelay(rotateDelay);

    float r1 = lx::random::value();
    float r2 = lx::random::value();
    lx::tween::punchScale(transform(), lx::Vec3(-r1 * punchForce, -r2 * punchForce, 0), punchDuration, 0, 1)
        .setDelay(punchDelay)
        .setEase(lx::Ease::OutExpo);
}

LX_REGISTER_COMPONENT(StarExtraTween, "StarExtraTween")
