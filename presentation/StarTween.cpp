/*
 * Provides the hiding and the entrance that the star components share, plus the plain component
 * that uses nothing else. A star is made transparent in onCreate and its tweens are queued in
 * onStart; when the growth ends, the particle object is switched on.
 */
#include "presentation/StarTween.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

StarTween::StarTween() : scaleDuration(0.2f), fadeDuration(0.2f) {}

void hideStar(lx::Component& star) {
    // A fade of zero length sets the alpha while the object stays active. The scale is untouched,
    // so the growth starts from whatever scale the star was given.
    if (auto* image = star.getComponent<lx::Image>()) lx::tween::fade(*image, 0, 0);
    if (auto* text = star.getComponent<lx::Text>()) lx::tween::fade(*text, 0, 0);
}

void playStarEntrance(lx::Component& star, const lx::Ref<lx::ParticleSystem>& particle, float scaleDelay,
                      float fadeDelay, lx::Ease scaleEase, lx::Ease fadeEase, float scaleDuration,
                      float fadeDuration) {
    if (auto* text = star.getComponent<lx::Text>())
        lx::tween::fade(*text, 1, fadeDuration).setEase(fadeEase).setDelay(fadeDelay);
    if (auto* image = star.getComponent<lx::Image>())
        lx::tween::fade(*image, 1, fadeDuration).setEase(fadeEase).setDelay(fadeDelay);
    lx::Ref<lx::Component> self(&star);
    lx::tween::scale(star.transform(), 1.0f, scaleDuration)
        .setEase(scaleEase)
        .setDelay(scaleDelay)
        .onComplete([self, particle] {
            // The star may be destroyed before the tween ends, hence the Ref instead of a plain
            // reference.
            if (!self) return;
            if (particle)
                particle->gameObject().setActive(true);
            else
                lx::log::error(self->name() + ": star particle is not wired", &self->gameObject());
        });
}

void StarTween::onCreate() {
    hideStar(*this);
}

void StarTween::onStart() {
    scaleDelay += overallDelay;
    fadeDelay += overallDelay;
    playStarEntrance(*this, starParticle, scaleDelay, fadeDelay, scaleEase, fadeEase, scaleDuration,
                     fadeDuration);
}

LX_REGISTER_COMPONENT(StarTween, "StarTween")
