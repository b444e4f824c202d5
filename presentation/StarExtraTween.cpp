/*
 * Runs a star's entrance with extra motion: onCreate hides the star, then onStart queues the
 * shared fade and growth from StarTween along with a tilt and a punch, each with its own delay.
 */
#include "presentation/StarExtraTween.h"
#include "presentation/StarTween.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "utils/Extensions.h"

StarExtraTween::StarExtraTween() : scaleDuration(0.2f), fadeDuration(0.2f), rotateDuration(0.2f) {}

void StarExtraTween::onCreate() {
    hideStar(*this);
}

void StarExtraTween::onStart() {
    // The fields themselves are raised, so this must run once: 0.2 with an overallDelay of 0.5
    // becomes 0.7.
    scaleDelay += overallDelay;
    fadeDelay += overallDelay;
    rotateDelay += overallDelay;
    punchDelay += overallDelay;
    playStarEntrance(*this, starParticle, scaleDelay, fadeDelay, scaleEase, fadeEase, scaleDuration,
                     fadeDuration);

    float a = static_cast<float>(Orvix::Utils::Extensions::WithRandomSign(60, 0.5f));
    // Snap to the tilt, then swing back to where it was.
    lx::tween::rotateBy(transform(), lx::Vec3(0, 0, a), 0).setEase(lx::Ease::OutSine).setDelay(rotateDelay);
    // The exact opposite of the first turn, so the two add up to no lasting tilt.
    lx::tween::rotateBy(transform(), lx::Vec3(0, 0, -a), rotateDuration)
        .setEase(lx::Ease::OutSine)
        .setDelay(rotateDelay);

    // Separate draws for x and y make the squash uneven from star to star.
    float r1 = lx::random::value();
    float r2 = lx::random::value();
    lx::tween::punchScale(transform(), lx::Vec3(-r1 * punchForce, -r2 * punchForce, 0), punchDuration, 0, 1)
        .setDelay(punchDelay)
        .setEase(lx::Ease::OutExpo);
}

LX_REGISTER_COMPONENT(StarExtraTween, "StarExtraTween")
