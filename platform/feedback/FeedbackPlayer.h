#pragma once
// A designer-authored bundle of feedback effects, played and reset as a whole.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/tween/EaseNames.h"
#include "platform/tween/Tween.h"

#include <string>
#include <vector>

namespace lx {

enum class FeedbackKind { ScalePunch, PositionPunch, ColorFlash, Particles, Sound, SetActive };

template <> struct EnumNames<FeedbackKind> {
    static const std::vector<std::pair<const char*, FeedbackKind>>& names();
};

/// One effect of a bundle.
struct FeedbackEffect {
    FeedbackKind kind = FeedbackKind::ScalePunch;
    /// Object the effect acts on; empty acts on the bundle's own object.
    Ref<GameObject> target;
    /// Seconds of scaled game time after play() before the effect starts.
    float delay = 0;
    /// Seconds the punch or flash lasts.
    float duration = 0.2f;
    /// Punch vector (scale units or world units).
    Vec3 amount{0.2f, 0.2f, 0.2f};
    int vibrato = 0;
    float elasticity = 1;
    Ease ease = Ease::Unset;
    /// Flash colour (the colour goes there and back).
    Color color{1, 1, 1, 1};
    /// Sound cue name.
    std::string cue;
    /// Sound: share of the master volume, 0..1.
    float gain = 1;
    /// Sound: plays only while the target or one of its ancestors has a name starting with this
    /// (empty: always), so one bundle can sound different in different places.
    std::string under;
    /// SetActive: the state to switch the target to.
    bool active = true;

    static void describe(Fields<FeedbackEffect>& f) {
        f("kind", &FeedbackEffect::kind);
        f("target", &FeedbackEffect::target);
        f("delay", &FeedbackEffect::delay);
        f("duration", &FeedbackEffect::duration);
        f("amount", &FeedbackEffect::amount);
        f("vibrato", &FeedbackEffect::vibrato);
        f("elasticity", &FeedbackEffect::elasticity);
        f("ease", &FeedbackEffect::ease);
        f("color", &FeedbackEffect::color);
        f("cue", &FeedbackEffect::cue);
        f("gain", &FeedbackEffect::gain);
        f("under", &FeedbackEffect::under);
        f("active", &FeedbackEffect::active);
    }
};

/// Scales the sounds of every feedback effect whose target is this object or lies beneath it (the
/// nearest zone counts): a rival's runner, carrier, board and trash sound softer than the player's.
class SoundZone : public Component {
  public:
    float gain = 1;
    static void describe(Fields<SoundZone>& f) { f("gain", &SoundZone::gain); }
};

class FeedbackPlayer : public Component {
  public:
    /// The effects, played together, each after its own delay.
    std::vector<FeedbackEffect> effects;

    /// Starts every effect.
    void play();
    /// Stops running effects and puts their targets back as they were before the first play.
    void reset();
    /// Plays so far.
    int plays() const { return plays_; }

    static void describe(Fields<FeedbackPlayer>& f) { f("effects", &FeedbackPlayer::effects); }

  private:
    struct Saved {
        bool taken = false;
        Color color;
        bool active = true;
    };
    GameObject* targetOf(const FeedbackEffect& e) const;
    bool placed(const FeedbackEffect& e) const;
    void start(size_t i);
    std::vector<Saved> saved_;
    std::vector<Tween> running_; ///< per effect: its punch or flash
    std::vector<Tween> pending_; ///< delayed starts
    int plays_ = 0;
};

} // namespace lx
