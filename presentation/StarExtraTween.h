/*
 * Holds the settings of one star's entrance and lists them in describe() under their own names, so
 * that content can set them. The delays run side by side rather than one after another.
 */
#pragma once
// A reward star's entrance with a tilt swing and a squash punch on top of the fade and growth.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/tween/EaseNames.h"

class StarExtraTween : public lx::Component {
  public:
    StarExtraTween();
    lx::Ref<lx::ParticleSystem> starParticle;
    // Shifts the whole entrance; onStart adds it to the four other delays, which keeps their
    // spacing.
    float overallDelay = 0;
    float scaleDelay = 0;
    float fadeDelay = 0;
    lx::Ease scaleEase = lx::Ease::Unset;
    lx::Ease fadeEase = lx::Ease::Unset;
    // The three durations without a value here get theirs in the constructor.
    float scaleDuration;
    float fadeDuration;
    float rotateDuration;
    float rotateDelay = 0;
    // Scales both random squash amounts; at 0 the punch has no size.
    float punchForce = 0;
    float punchDuration = 0;
    float punchDelay = 0;

    void onCreate() override;
    void onStart() override;

    static void describe(lx::Fields<StarExtraTween>& f) {
        f("starParticle", &StarExtraTween::starParticle);
        f("overallDelay", &StarExtraTween::overallDelay);
        f("scaleDelay", &StarExtraTween::scaleDelay);
        f("fadeDelay", &StarExtraTween::fadeDelay);
        f("scaleEase", &StarExtraTween::scaleEase);
        f("fadeEase", &StarExtraTween::fadeEase);
        f("scaleDuration", &StarExtraTween::scaleDuration);
        f("fadeDuration", &StarExtraTween::fadeDuration);
        f("rotateDuration", &StarExtraTween::rotateDuration);
        f("rotateDelay", &StarExtraTween::rotateDelay);
        f("punchForce", &StarExtraTween::punchForce);
        f("punchDuration", &StarExtraTween::punchDuration);
        f("punchDelay", &StarExtraTween::punchDelay);
    }
};
