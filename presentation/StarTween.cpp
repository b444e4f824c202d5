#include "presentation/StarTween.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

StarTween::StarTween() : scaleDuration(0.2f), fadeDuration(0.2f) {}

void StarTween::onCreate() {
    if (auto* image = getComponent<lx::Image>()) lx::tween::fade(*image, 0, 0);
    if (auto* text = getComponent<lx::Text>()) lx::tween::fade(*text, 0, 0);
}

void StarTween::onStart() {
    scaleDelay += overallDelay;
    fadeDelay += overallDelay;
    auto* image = getComponent<lx::Image>();
    auto* text = getComponent<lx::Text>();
    if (text) lx::tween::fade(*text, 1, fadeDuration).setEase(fadeEase).setDelay(fadeDelay);
    if (image) lx::tween::fade(*image, 1, fadeDuration).setEase(fadeEase).setDelay(fadeDelay);
    lx::Ref<StarTween> self(this);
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
}

LX_REGISTER_COMPONENT(StarTween, "StarTween")
