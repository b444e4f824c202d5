#pragma once
// Tweens: values that move over time on the tween clock, updated after sequences each frame.
//   lx::tween::jumpLocal(tr, end, 1.5f, 1, 0.3f).setEase(lx::Ease::OutSine).onComplete([] { ... });
//   auto s = lx::tween::sequence(); s.appendInterval(2).appendCallback([] { ... });
// A tween starts on the first tween update after it is made (the same frame when made by game
// code), reads its start value when its delay has passed, and stops quietly, without its
// completion callback, when its target is destroyed. Clocks: scaled game time by default.
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/tween/Ease.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lx {

class Transform;
class Component;
class Image;
class Text;
class TextMesh;
class SpriteRenderer;
class MaterialColor;
class TweenSystem;

/// Handle to a running tween; stays safe to use after the tween ended (calls then do nothing).
class Tween {
  public:
    /// An empty handle.
    Tween() = default;
    /// Curve of the tween (Unset picks kDefaultEase).
    Tween& setEase(Ease e);
    /// Curve with its overshoot (back), amplitude (elastic) or flash count, and period.
    Tween& setEase(Ease e, float overshoot, float period = 0);
    /// Seconds to wait before starting.
    Tween& setDelay(float seconds);
    /// Runs once when the tween completes (not when it is killed or its target goes).
    Tween& onComplete(std::function<void()> fn);
    /// True: runs on unscaled (real) time, so it keeps going at time scale 0.
    Tween& setUnscaled(bool unscaled = true);
    /// Ties the tween's life to an object: it stops quietly when that is destroyed; kill() finds it by it.
    Tween& setTarget(const void* key, const LifeToken& life);
    /// Stops the tween; with `complete` it jumps to its end value and runs its completion callback.
    void kill(bool complete = false);
    /// Whether the tween still runs (or waits for its delay).
    bool isActive() const;
    /// Whether the tween has started (its delay is over).
    bool isPlaying() const;
    /// Seconds from start to end, delay excluded.
    float duration() const;

    /// Slot and generation in the pool (a reused slot has a new generation).
    uint32_t index() const { return index_; }
    uint32_t generation() const { return gen_; }

  protected:
    friend class TweenSystem;
    friend class Sequence;
    Tween(TweenSystem* s, uint32_t index, uint32_t gen) : sys_(s), index_(index), gen_(gen) {}
    TweenSystem* sys_ = nullptr;
    uint32_t index_ = 0;
    uint32_t gen_ = 0;
};

/// A timeline of tweens, intervals and callbacks; itself a tween.
class Sequence : public Tween {
  public:
    /// An empty handle; make sequences with tween::sequence().
    Sequence() = default;
    /// Adds `t` at the end of the timeline; its own delay offsets it from there.
    Sequence& append(Tween t);
    /// Adds `t` starting together with the previously appended tween.
    Sequence& join(Tween t);
    /// Adds `t` at `atSeconds` from the start of the timeline.
    Sequence& insert(float atSeconds, Tween t);
    /// Adds an empty wait of `seconds` at the end.
    Sequence& appendInterval(float seconds);
    /// Adds a callback at the end of the timeline.
    Sequence& appendCallback(std::function<void()> fn);
    /// The Tween settings, returning the sequence for chaining.
    Sequence& setEase(Ease e) {
        Tween::setEase(e);
        return *this;
    }
    Sequence& setDelay(float s) {
        Tween::setDelay(s);
        return *this;
    }
    Sequence& onComplete(std::function<void()> fn) {
        Tween::onComplete(std::move(fn));
        return *this;
    }
    Sequence& setUnscaled(bool u = true) {
        Tween::setUnscaled(u);
        return *this;
    }

  private:
    friend class TweenSystem;
    Sequence(TweenSystem* s, uint32_t index, uint32_t gen) : Tween(s, index, gen) {}
};

/// The tween facility: pooled tween storage, updated in the late-frame stage.
class TweenSystem : public Subsystem {
  public:
    TweenSystem();
    ~TweenSystem() override;
    /// Runs before other late-frame work, so what it moves is settled for drawing.
    int order() const override { return -100; }
    /// Advances the tweens by the frame's scaled and real seconds.
    void onLateFrame(World& w) override;
    /// A reload ends every tween quietly.
    void onSceneTeardown(World&) override { killAll(); }

    /// Advances every running tween by these seconds of scaled and real time. Tweens made during
    /// frame `frame` (or inside this update) only start: their clock begins with the next update.
    void update(float scaledDt, float unscaledDt, long long frame = -1);
    /// Running tweens (top level and inside sequences).
    size_t count() const { return active_; }
    /// Stops every tween tied to `key`; with `complete` they jump to their end first.
    int kill(const void* key, bool complete = false);
    /// Stops every tween quietly.
    void killAll();
    /// Room for this many tweens without growing the pool.
    void reserve(size_t n);

    /// Pooled state of one tween (engine side of the handles and factories).
    struct Data;
    /// The live tween at a handle's index and generation, or nullptr.
    Data* at(uint32_t index, uint32_t gen);
    /// A new pooled tween of an internal kind; the factories in lx::tween fill it in.
    Tween make(int kind, float duration);
    /// A new empty sequence.
    Sequence makeSequence();
    /// The state of a live tween.
    Data& data(const Tween& t) { return *at(t.index(), t.generation()); }

  private:
    friend class Tween;
    friend class Sequence;
    void step(uint32_t i, double dt);
    void stepSequence(uint32_t i, double t);
    void stepValue(uint32_t i, double t);
    void begin(Data& d);
    void apply(Data& d, float eased, float raw);
    void finish(uint32_t i, bool runCallback);
    void release(uint32_t i);
    Data& slot(uint32_t i);
    static constexpr uint32_t kChunkBits = 10, kChunk = 1u << kChunkBits;
    // Fixed-size chunks: tweens never move, so references survive callbacks that make tweens.
    std::vector<std::unique_ptr<Data[]>> chunks_;
    uint32_t size_ = 0;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> running_; ///< top-level tweens in creation order
    std::vector<uint32_t> runningGen_;
    size_t active_ = 0;
    int updating_ = 0;
};

namespace tween {
/// The tween facility of the running world.
TweenSystem& system();

/// Float through a getter and a setter, to `end` over `duration` seconds.
Tween to(std::function<float()> get, std::function<void(float)> set, float end, float duration);
/// World position.
Tween move(Transform& t, Vec3 end, float duration);
/// Local position.
Tween moveLocal(Transform& t, Vec3 end, float duration);
/// World height (y) only.
Tween moveY(Transform& t, float endY, float duration);
/// Local position in `jumps` hops of `height` units; `snapping` rounds to whole units.
Tween jumpLocal(Transform& t, Vec3 end, float height, int jumps, float duration, bool snapping = false);
/// World position in hops, like jumpLocal.
Tween jump(Transform& t, Vec3 end, float height, int jumps, float duration, bool snapping = false);
/// Local scale.
Tween scale(Transform& t, Vec3 end, float duration);
/// Uniform local scale.
Tween scale(Transform& t, float end, float duration);
/// Local rotation to `end`.
Tween rotateLocal(Transform& t, Quat end, float duration);
/// Local rotation to Euler degrees.
Tween rotateLocal(Transform& t, Vec3 endEulerDegrees, float duration);
/// Adds Euler degrees to the local rotation (about the local axes) over `duration`.
Tween rotateBy(Transform& t, Vec3 eulerDegrees, float duration);
/// Pushes the local scale out by `punch` and back; `vibrato` extra swings, `elasticity` in [0, 1] the
/// backswing. The push adds to the scale as it is each update, so punches that overlap on one
/// transform (or a scale set meanwhile) end where they would have without the punch.
Tween punchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
/// Pushes the local position by `punch` and back, like punchScale.
Tween punchPosition(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
/// Alpha of a colour.
Tween fade(Image& c, float endAlpha, float duration);
Tween fade(Text& c, float endAlpha, float duration);
Tween fade(TextMesh& c, float endAlpha, float duration);
Tween fade(SpriteRenderer& c, float endAlpha, float duration);
Tween fade(MaterialColor& c, float endAlpha, float duration);
/// Whole colour.
Tween color(Image& c, Color end, float duration);
Tween color(Text& c, Color end, float duration);
Tween color(TextMesh& c, Color end, float duration);
Tween color(SpriteRenderer& c, Color end, float duration);
Tween color(MaterialColor& c, Color end, float duration);
/// Any colour field owned by `owner` (its life ends the tween).
Tween color(Color& field, const LifeToken& owner, Color end, float duration);
/// Counts an integer from `from` to `to` into the label; `grouping` writes "12,345".
Tween counter(Text& label, int from, int to, float duration, bool grouping = true);
Tween counter(TextMesh& label, int from, int to, float duration, bool grouping = true);
/// Types `end` into the label character by character over `duration`, replacing its text;
/// with `richText` markup tags come whole and open tags are closed.
Tween text(Text& label, std::string end, float duration, bool richText = true);
Tween text(TextMesh& label, std::string end, float duration, bool richText = true);
/// An empty timeline.
Sequence sequence();
/// Calls `fn` after `seconds`.
Tween delayedCall(float seconds, std::function<void()> fn);
/// Stops every tween on this transform or component; returns how many.
int kill(const Transform& t, bool complete = false);
int kill(const Component& c, bool complete = false);

/// "12,345" for 12345, "-1,000" for -1000.
std::string groupThousands(long long v);
/// Visible characters (UTF-8 code points outside markup tags when `richText`).
size_t visibleLength(std::string_view s, bool richText);
/// The first `n` visible characters of `s`, tags whole, open tags closed.
std::string visiblePrefix(std::string_view s, size_t n, bool richText);
} // namespace tween

} // namespace lx
