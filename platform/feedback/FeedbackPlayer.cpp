/*
 * Runs a list of feedback effects on scene objects. play() starts each effect at once or through a
 * delayed call, and start() turns it into a tween, a sound, a particle burst or an active switch.
 * Three lists carry the state between calls: running_ and saved_ run parallel to the effects by
 * index, while pending_ holds the delayed starts. reset() uses them to stop the tweens and restore
 * colours and active states.
 */
#include "platform/feedback/FeedbackPlayer.h"

#include "platform/core/GameObject.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/services/Audio.h"
#include "platform/ui/Image.h"
#include "platform/ui/MaterialColor.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"

namespace lx {

const std::vector<std::pair<const char*, FeedbackKind>>& EnumNames<FeedbackKind>::names() {
    static const std::vector<std::pair<const char*, FeedbackKind>> n = {
        {"ScalePunch", FeedbackKind::ScalePunch}, {"PositionPunch", FeedbackKind::PositionPunch},
        {"ColorFlash", FeedbackKind::ColorFlash}, {"Particles", FeedbackKind::Particles},
        {"Sound", FeedbackKind::Sound},           {"SetActive", FeedbackKind::SetActive},
    };
    return n;
}

namespace {
// The colour a flash works on: the first holder found on the object.
struct ColorSlot {
    // Points into a component, so it may be used only while life has not expired.
    Color* color = nullptr;
    LifeToken life;
};
ColorSlot colorOf(GameObject& g) {
    if (auto* c = g.getComponent<MaterialColor>()) return {&c->color, c->lifeToken()};
    if (auto* c = g.getComponent<SpriteRenderer>()) return {&c->color, c->lifeToken()};
    if (auto* c = g.getComponent<Image>()) return {&c->color, c->lifeToken()};
    if (auto* c = g.getComponent<Text>()) return {&c->color, c->lifeToken()};
    if (auto* c = g.getComponent<TextMesh>()) return {&c->color, c->lifeToken()};
    return {};
}
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
} // namespace

GameObject* FeedbackPlayer::targetOf(const FeedbackEffect& e) const {
    // An authored target that has gone means the effect has nothing to act on.
    if (e.target.raw()) return e.target.get();
    return &gameObject();
}

// Walks from the target itself up to its root. With a prefix set, a target that has gone counts as
// not placed.
bool FeedbackPlayer::placed(const FeedbackEffect& e) const {
    if (e.under.empty()) return true;
    GameObject* g = targetOf(e);
    for (Transform* t = g ? &g->transform() : nullptr; t; t = t->parent())
        if (t->gameObject().name().starts_with(e.under)) return true;
    return false;
}

void FeedbackPlayer::play() {
    ++plays_;
    // Resizing keeps existing entries, so states saved by an earlier play survive a replay.
    saved_.resize(effects.size());
    running_.resize(effects.size());
    std::erase_if(pending_, [](const Tween& t) { return !t.isActive(); });
    for (size_t i = 0; i < effects.size(); ++i) {
        if (effects[i].delay > 0) {
            // The call may fire after this component has gone or the list has shrunk, so it holds
            // a checked reference and an index, not a pointer to the effect.
            Ref<FeedbackPlayer> self(this);
            Tween t = tween::delayedCall(effects[i].delay, [self, i] {
                if (self && i < self->effects.size()) self->start(i);
            });
            t.setTarget(this, lifeToken());
            pending_.push_back(t);
        } else {
            start(i);
        }
    }
}

void FeedbackPlayer::start(size_t i) {
    const FeedbackEffect& e = effects[i];
    if (e.kind == FeedbackKind::Sound) {
        // With no prefix set, a sound still plays when its target has gone, at its own gain
        // because no zone is found.
        if (e.cue.empty() || !placed(e)) return;
        GameObject* g = targetOf(e);
        const SoundZone* zone = g ? g->getComponentInParent<SoundZone>() : nullptr;
        audio::play(e.cue, e.gain * (zone ? zone->gain : 1.0f));
        return;
    }
    GameObject* g = targetOf(e);
    if (!g) return;
    Saved& s = saved_[i];
    // A replay first finishes the previous run of the same effect, so punches never drift.
    if (running_[i].isActive()) running_[i].kill(true);
    switch (e.kind) {
    case FeedbackKind::ScalePunch:
        running_[i] =
            tween::punchScale(g->transform(), e.amount, e.duration, e.vibrato, e.elasticity).setEase(e.ease);
        break;
    case FeedbackKind::PositionPunch:
        running_[i] = tween::punchPosition(g->transform(), e.amount, e.duration, e.vibrato, e.elasticity)
                          .setEase(e.ease);
        break;
    case FeedbackKind::ColorFlash: {
        ColorSlot slot = colorOf(*g);
        if (!slot.color) return;
        // Saved once and never cleared, so later plays cannot overwrite the state from before the
        // first one.
        if (!s.taken) {
            s.taken = true;
            s.color = *slot.color;
        }
        Color* field = slot.color;
        Color from = *field, flash = e.color;
        std::weak_ptr<const char> alive = slot.life;
        // Out to the flash colour and back within the duration.
        running_[i] = tween::to([] { return 0.0f; },
                                [field, from, flash, alive](float t) {
                                    // The weight rises from 0 to 1 at the midpoint and falls back:
                                    // t = 0.25 gives 0.5, t = 0.5 gives 1, t = 1 gives 0, which
                                    // leaves the starting colour.
                                    if (!alive.expired()) *field = mix(from, flash, 1 - std::fabs(2 * t - 1));
                                },
                                1.0f, e.duration)
                          .setEase(e.ease == Ease::Unset ? Ease::Linear : e.ease)
                          .setTarget(field, slot.life);
        break;
    }
    case FeedbackKind::Particles:
        if (auto* p = g->getComponentInChildren<ParticleSystem>(true)) p->play();
        break;
    case FeedbackKind::SetActive:
        if (!s.taken) {
            s.taken = true;
            s.active = g->activeSelf();
        }
        g->setActive(e.active);
        break;
    case FeedbackKind::Sound:
        break;
    }
}

void FeedbackPlayer::reset() {
    // Delayed starts go first, so none can begin after the reset. Running tweens are then
    // completed before the saved values are written, so they cannot overwrite them. Particles
    // already emitted are left to live out their time.
    for (auto& t : pending_)
        t.kill(false);
    pending_.clear();
    for (auto& t : running_)
        if (t.isActive()) t.kill(true);
    // The effect list may have changed size since the last play, so both bounds are checked.
    for (size_t i = 0; i < saved_.size() && i < effects.size(); ++i) {
        Saved& s = saved_[i];
        if (!s.taken) continue;
        GameObject* g = targetOf(effects[i]);
        if (!g) continue;
        if (effects[i].kind == FeedbackKind::SetActive) g->setActive(s.active);
        if (effects[i].kind == FeedbackKind::ColorFlash)
            if (ColorSlot slot = colorOf(*g); slot.color) *slot.color = s.color;
    }
}

LX_REGISTER_COMPONENT(lx::FeedbackPlayer, "FeedbackPlayer")
LX_REGISTER_COMPONENT(lx::SoundZone, "SoundZone")

} // namespace lx
