#pragma once
// A reward star's entrance: fades in, grows to full size, then bursts its particles.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/tween/EaseNames.h"

/// Fades the star's image and label in and grows it to full size, then starts its particles.
void playStarEntrance(lx::Component& star, const lx::Ref<lx::ParticleSystem>& particle, float scaleDelay,
                      float fadeDelay, lx::Ease scaleEase, lx::Ease fadeEase, float scaleDuration,
                      float fadeDuration);
/// Makes the star's image and label transparent until the entrance.
void hideStar(lx::Component& star);

class StarTween : public lx::Component {
  public:
    StarTween();
    lx::Ref<lx::ParticleSystem> starParticle;
    float overallDelay = 0;
    float scaleDelay = 0;
    float fadeDelay = 0;
    lx::Ease scaleEase = lx::Ease::Unset;
    lx::Ease fadeEase = lx::Ease::Unset;
    float scaleDuration;
    float fadeDuration;

    void onCreate() override;
    void onStart() override;

    static void describe(lx::Fields<StarTween>& f) {
        f("starParticle", &StarTween::starParticle);
        f("overallDelay", &StarTween::overallDelay);
        f("scaleDelay", &StarTween::scaleDelay);
        f("fadeDelay", &StarTween::fadeDelay);
        f("scaleEase", &StarTween::scaleEase);
        f("fadeEase", &StarTween::fadeEase);
        f("scaleDuration", &StarTween::scaleDuration);
        f("fadeDuration", &StarTween::fadeDuration);
    }
};
