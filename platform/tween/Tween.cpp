/*
 * Runs tweens out of a pool of slots: a factory fills in a slot's Data and hands back a Tween
 * holding the slot index and its generation. Each late frame, update() walks the top-level tweens
 * in creation order. step() adds the frame's time, waits out the delay and has begin() read the
 * start value; stepSequence() then steps a timeline's entries, or stepValue() eases the progress
 * and has apply() write it. finish() releases the slot before it runs the completion callback.
 * Release raises the generation, so old handles turn into no-ops. Callbacks may make or kill
 * tweens mid-step, which is why at(index, gen) is asked again after they run.
 */
#include "platform/tween/Tween.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/RichText.h"
#include "platform/core/Transform.h"
#include "platform/text/Unicode.h"
#include "platform/ui/Image.h"
#include "platform/ui/MaterialColor.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace lx {

namespace {
// Seconds of slack in time comparisons, so that summed frame times landing a hair short still
// count: a delay of 0.3 is over at 0.2999995.
constexpr double kEps = 1e-6;
constexpr double kToTheEnd = 1e12; // seconds: more than any tween lasts
constexpr float kPi = 3.14159265358979f;

// Selects the case begin() uses to read the start value and apply() uses to write the current one.
// A kind without a case falls to their default and touches nothing, which is what kCall and
// kSequence rely on.
enum Kind : int {
    kFloat,
    kMove,
    kMoveLocal,
    kMoveY,
    kJump,
    kJumpLocal,
    kScale,
    kRotate,
    kRotateBy,
    kPunchScale,
    kPunchPosition,
    kColor,
    kAlpha,
    kCounter,
    kText,
    kCall,
    kSequence,
};

Vec4 toVec(Color c) {
    return {c.r, c.g, c.b, c.a};
}
Color toColor(Vec4 v) {
    return {v.x, v.y, v.z, v.w};
}

// Punch curve: out to the full strength and back; each vibrato adds a swing, dying down.
float punchCurve(float x, int vibrato, float elasticity) {
    // Exactly zero at both ends, because sin(kPi) in floats is not quite 0 and the punch has to
    // give back all it added. Eased progress that overshoots [0, 1] gives zero here too.
    if (x <= 0 || x >= 1) return 0;
    if (vibrato <= 0) return std::sin(kPi * x);
    // The odd factor makes an odd number of half waves. With vibrato 1 it is sin(3 * pi * x): at x
    // = 0.5 that is -1, halved by (1 - x) to -0.5, and an elasticity of 0.4 leaves -0.2.
    float v = std::sin(kPi * (1 + 2 * vibrato) * x) * (1 - x);
    if (v < 0) v *= std::clamp(elasticity, 0.0f, 1.0f);
    return v;
}

void callSafe(const std::function<void()>& fn) {
    // A failing callback must not take the whole tween update down with it.
    log::failuresLogged(
        fn, [] { return nullptr; }, "a tween callback");
}
} // namespace

// State of one pool slot, shared by all kinds; each kind uses only some of the fields. The
// defaults matter, since release() resets a slot by assigning a fresh Data.
struct TweenSystem::Data {
    // Raised on each release; a handle, running_ entry or sequence entry carrying an older number
    // no longer matches.
    uint32_t gen = 0;
    bool alive = false;
    bool started = false;
    // Made while an update was running: its first step gets zero time, since the frame's time
    // passed before it existed.
    bool fresh = false;
    long long bornFrame = -1;
    bool unscaled = false;
    bool hasTarget = false;
    // Stepped by its parent sequence, so update() passes over it and drops it from running_.
    bool inSequence = false;
    bool snapping = false;
    bool grouping = true;
    bool richText = true;
    int kind = kFloat;
    Ease easeKind = Ease::Unset;
    float overshoot = kDefaultOvershoot;
    float period = 0;
    double delay = 0, duration = 0, elapsed = 0;
    // Identity for kill(), compared by address only and not dereferenced.
    const void* key = nullptr;
    // Expires with the target. step() checks it before using tr, col or str, which are plain
    // pointers into that target.
    std::weak_ptr<const char> life;
    Transform* tr = nullptr;
    Color* col = nullptr;
    std::string* str = nullptr;
    // Start and end values; vectors, colours and single floats (in .x) share one pair.
    Vec4 from{0}, to{0};
    Quat fromRotation{1, 0, 0, 0}, toRotation{1, 0, 0, 0};
    float height = 0;
    int jumps = 1;
    int vibrato = 0;
    float elasticity = 1;
    // A punch's value as last set: what else moved the value since goes into its base (`from`), so
    // punches overlapping on one transform each take back only their own share.
    Vec3 punched{0};
    long long fromCount = 0, toCount = 0, lastInt = 0;
    // Typed characters last written by a text tween. A counter uses it as a flag, 0 once it has
    // written. The huge start value forces the first write in both cases.
    size_t lastN = static_cast<size_t>(-1);
    // Typewriter: the text that was there when it started, and the text it writes.
    std::string oldText, newText;
    std::function<float()> get;
    std::function<void(float)> set;
    std::function<void()> complete;
    struct Entry {
        double at = 0;
        double end = 0;
        // Local time already handed to the child, so each step passes on only the difference.
        double consumed = 0;
        uint32_t idx = 0, gen = 0;
        bool isCall = false;
        bool fired = false;
        std::function<void()> fn;
    };
    std::vector<Entry> entries;
    // seqEnd is where append() adds next and when the sequence completes; lastStart is where
    // join() puts its tween.
    double seqEnd = 0, lastStart = 0;
};

TweenSystem::Data& TweenSystem::slot(uint32_t i) {
    // The high bits pick the chunk and the low 10 bits the element: index 2050 is chunk 2, element
    // 2. There is no range check, so `i` must be below size_.
    return chunks_[i >> kChunkBits][i & (kChunk - 1)];
}

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

// Turns an index and generation into live state. A null result covers slots not yet handed out,
// ended tweens and slots reused since.
TweenSystem::Data* TweenSystem::at(uint32_t index, uint32_t gen) {
    if (index >= size_) return nullptr;
    Data& d = slot(index);
    return (d.alive && d.gen == gen) ? &d : nullptr;
}

void TweenSystem::reserve(size_t n) {
    running_.reserve(n);
    runningGen_.reserve(n);
    free_.reserve(n);
    // Whole chunks only: room for 1500 tweens allocates two chunks, 2048 slots.
    while (chunks_.size() * kChunk < n)
        chunks_.push_back(std::make_unique<Data[]>(kChunk));
}

Tween TweenSystem::make(int kind, float duration) {
    uint32_t i;
    // Freed slots are reused first, latest freed first; otherwise the pool grows by one index,
    // with a new chunk when that index crosses into one.
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else {
        i = size_++;
        if ((i >> kChunkBits) >= chunks_.size()) chunks_.push_back(std::make_unique<Data[]>(kChunk));
    }
    Data& d = slot(i);
    d.alive = true;
    d.kind = kind;
    d.fresh = updating_ > 0;
    d.bornFrame = World::hasCurrent() ? World::current().time().frameCount : -1;
    d.duration = std::max(0.0f, duration);
    ++active_;
    running_.push_back(i);
    // Kept in step with running_. A slot freed and reused before the next compaction is listed
    // twice, and the generation tells the live entry from the stale one.
    runningGen_.push_back(d.gen);
    return Tween(this, i, d.gen);
}

Sequence TweenSystem::makeSequence() {
    Tween t = make(kSequence, 0);
    return Sequence(this, t.index(), t.generation());
}

void TweenSystem::release(uint32_t i) {
    Data& d = slot(i);
    if (!d.alive) return;
    // The next generation is saved across the reset below; otherwise it would fall back to 0 and
    // old handles could match again.
    uint32_t gen = d.gen + 1;
    auto entries = std::move(d.entries);
    d = Data{};
    d.gen = gen;
    entries.clear();
    d.entries = std::move(entries); // keep the capacity for the next sequence
    free_.push_back(i);
    --active_;
}

void TweenSystem::finish(uint32_t i, bool runCallback) {
    Data& d = slot(i);
    if (!d.alive) return;
    // Moved out before release() wipes the slot, so the callback can run after the tween is gone.
    // It then sees the tween as inactive and may make new ones, even in this same slot.
    std::function<void()> fn = runCallback ? std::move(d.complete) : nullptr;
    if (d.kind == kSequence) {
        // Children live and die with their sequence.
        std::vector<std::pair<uint32_t, uint32_t>> kids;
        for (auto& e : d.entries)
            if (!e.isCall) kids.emplace_back(e.idx, e.gen);
        // Children still alive end without their completion callbacks. Those that completed or
        // were killed earlier fail the generation check and are skipped.
        for (auto [ci, cg] : kids)
            if (at(ci, cg)) finish(ci, false);
    }
    release(i);
    if (fn) callSafe(fn);
}

// Reads the start value once, when the delay is over rather than when the tween is made, so that
// changes made in the meantime are respected. A counter has no case here because its start is
// given at creation.
void TweenSystem::begin(Data& d) {
    switch (d.kind) {
    case kFloat:
        // Without a getter the start stays 0.
        if (d.get) d.from.x = d.get();
        break;
    case kMove:
    case kJump:
        d.from = Vec4(d.tr->position(), 0);
        break;
    case kMoveLocal:
    case kJumpLocal:
    case kPunchPosition:
        d.from = Vec4(d.tr->localPosition(), 0);
        break;
    case kMoveY:
        // The start height sits in `x`, like other single floats.
        d.from.x = d.tr->position().y;
        break;
    case kScale:
    case kPunchScale:
        d.from = Vec4(d.tr->localScale(), 0);
        break;
    case kRotate:
    case kRotateBy:
        d.fromRotation = d.tr->localRotation();
        break;
    case kColor:
    case kAlpha:
        d.from = toVec(*d.col);
        break;
    case kText: {
        // Only the old text's visible characters stay behind the typed part.
        d.oldText.clear();
        const std::string& old = *d.str;
        for (size_t k = 0; k < old.size();) {
            if (d.richText)
                if (size_t t = richtext::tagAt(std::string_view(old), k).length) {
                    k += t;
                    continue;
                }
            d.oldText += old[k++];
        }
        break;
    }
    default:
        break;
    }
    // A punch compares the live value with this on its first apply(), so it must equal the start
    // or the base would shift at once.
    d.punched = Vec3(d.from);
}

// Writes the value for eased progress `e`. `raw` is the uneased progress and 1 means the end,
// where counters, texts and punches take their exact final value instead of a computed one.
void TweenSystem::apply(Data& d, float e, float raw) {
    switch (d.kind) {
    case kFloat:
        if (d.set) d.set(d.from.x + (d.to.x - d.from.x) * e);
        break;
    case kMove:
        d.tr->setPosition(Vec3(d.from) + (Vec3(d.to) - Vec3(d.from)) * e);
        break;
    case kMoveLocal:
        d.tr->setLocalPosition(Vec3(d.from) + (Vec3(d.to) - Vec3(d.from)) * e);
        break;
    case kMoveY: {
        // The position is read afresh each step and only y is replaced, so x and z stay free for
        // other movers.
        Vec3 p = d.tr->position();
        p.y = d.from.x + (d.to.x - d.from.x) * e;
        d.tr->setPosition(p);
        break;
    }
    case kJump:
    case kJumpLocal: {
        // Travel follows the eased progress, while the hops below follow raw time.
        Vec3 p = Vec3(d.from) + (Vec3(d.to) - Vec3(d.from)) * e;
        if (raw < 1) {
            // Hops are evenly spaced in time; each is a parabola peaking at `height`.
            float f = raw * static_cast<float>(std::max(1, d.jumps));
            // With 2 jumps at raw 0.25, f is 0.5, so frac is 0.5 and 4 * 0.5 * 0.5 = 1: the top of
            // the first hop. At raw 0.5 frac is 0 and it touches down.
            float frac = f - std::floor(f);
            p.y += d.height * 4 * frac * (1 - frac);
        }
        // Rounds after the hop is added, so height snaps as well, and a fractional end position
        // lands on whole units.
        if (d.snapping) p = glm::round(p);
        if (d.kind == kJump)
            d.tr->setPosition(p);
        else
            d.tr->setLocalPosition(p);
        break;
    }
    case kScale:
        d.tr->setLocalScale(Vec3(d.from) + (Vec3(d.to) - Vec3(d.from)) * e);
        break;
    case kRotate:
        // slerp takes the shorter way round, so a full turn needs kRotateBy.
        d.tr->setLocalRotation(glm::slerp(d.fromRotation, d.toRotation, e));
        break;
    case kRotateBy:
        // Scales the angles, not the quaternion, so turns beyond 180 degrees survive: 360 degrees
        // at half progress is a 180 degree turn from the start rotation.
        d.tr->setLocalRotation(d.fromRotation * fromEuler(Vec3(d.to) * e));
        break;
    case kPunchScale:
    case kPunchPosition: {
        Vec3 offset = Vec3(d.to) * punchCurve(raw >= 1 ? 1 : e, d.vibrato, d.elasticity);
        Vec3 now = d.kind == kPunchScale ? d.tr->localScale() : d.tr->localPosition();
        // Say the base is 1 and this punch last set 1.2. If another tween adds 0.3, the value
        // reads 1.5 and the base becomes 1.3; when this punch's offset returns to 0 it leaves 1.3,
        // with the other change kept.
        if (now != d.punched) d.from += Vec4(now - d.punched, 0);
        Vec3 v = Vec3(d.from) + offset;
        d.punched = v;
        if (d.kind == kPunchScale)
            d.tr->setLocalScale(v);
        else
            d.tr->setLocalPosition(v);
        break;
    }
    case kColor:
        *d.col = toColor(d.from + (d.to - d.from) * e);
        break;
    case kAlpha:
        // Writes alpha alone, so another tween can change red, green and blue of the same colour
        // meanwhile.
        d.col->a = d.from.w + (d.to.w - d.from.w) * e;
        break;
    case kCounter: {
        // Rounds to the nearest integer: from 0 to 10 at 0.26 gives 3.
        long long v = d.fromCount + std::llround(static_cast<double>(d.toCount - d.fromCount) * e);
        if (raw >= 1) v = d.toCount;
        // The string is rebuilt only when the shown number changes, apart from the first step,
        // which writes even if the number still equals the start.
        if (v != d.lastInt || d.lastN != 0) {
            d.lastInt = v;
            d.lastN = 0;
            *d.str = d.grouping ? tween::groupThousands(v) : std::to_string(v);
        }
        break;
    }
    case kText: {
        size_t total = tween::visibleLength(d.newText, d.richText);
        size_t n = raw >= 1 ? total : static_cast<size_t>(std::lround(e * static_cast<float>(total)));
        n = std::min(n, total);
        // Most frames reveal no new character, so the string is left alone.
        if (n == d.lastN) break;
        d.lastN = n;
        // The full text goes in exactly as given, and whatever remained of a longer old text
        // disappears here.
        if (n >= total) {
            *d.str = d.newText;
            break;
        }
        // The new text's first n characters, then what is left of the old text after them.
        std::string out = tween::visiblePrefix(d.newText, n, d.richText);
        // The byte length of the old text's first n characters, so the cut falls between code
        // points. Old "Hello" and new "Bye" at n = 2 show "Byllo".
        size_t keep = tween::visiblePrefix(d.oldText, n, false).size();
        if (keep < d.oldText.size()) out.append(d.oldText, keep, std::string::npos);
        *d.str = std::move(out);
        break;
    }
    default:
        break;
    }
}

// Advances one tween by `dt` seconds, whether update(), a parent sequence or a completing kill
// calls it. It may release the slot, so callers look the tween up again afterwards.
void TweenSystem::step(uint32_t i, double dt) {
    Data* d = &slot(i);
    if (!d->alive) return;
    // hasTarget is needed because an empty weak_ptr also reads as expired, and tweens without a
    // target would end on their first step.
    if (d->hasTarget && d->life.expired()) {
        finish(i, false);
        return;
    }
    d->elapsed += dt;
    if (d->elapsed + kEps < d->delay) return;
    if (!d->started) {
        d->started = true;
        begin(*d);
    }
    // Time beyond the delay counts: with a delay of 0.5 and 0.52 elapsed, the tween is already
    // 0.02 in.
    double t = d->elapsed - d->delay;
    if (d->kind == kSequence)
        stepSequence(i, t);
    else
        stepValue(i, t);
}

// A sequence `t` seconds in: its calls come due once, its tweens each step by their share.
void TweenSystem::stepSequence(uint32_t i, double t) {
    uint32_t gen = slot(i).gen;
    double total = slot(i).seqEnd;
    // Entries are looked up by index on each pass, as a callback may append and move the vector.
    // They run in the order they were added, even when one large step makes several due.
    for (size_t k = 0; k < slot(i).entries.size(); ++k) {
        Data::Entry& e = slot(i).entries[k];
        if (t + kEps < e.at) continue;
        if (e.isCall) {
            if (e.fired) continue;
            // Marked and moved out before the call: a callback that completes its own sequence
            // steps it again, and must not be run a second time.
            e.fired = true;
            auto fn = std::move(e.fn);
            if (fn) callSafe(fn);
            if (!at(i, gen)) return; // the callback killed the sequence
            continue;
        }
        Data* c = at(e.idx, e.gen);
        // A child that ended on its own or was killed is skipped, and the timeline keeps its
        // length.
        if (!c) continue;
        double local = t - e.at;
        // For a child at 1 s, the sequence at 1.25 hands over 0.25, and at 1.5 another 0.25. Child
        // time thus follows the sequence's clock, whatever the child's own unscaled setting.
        double cdt = local - e.consumed;
        e.consumed = local;
        step(e.idx, cdt);
        if (!at(i, gen)) return;
    }
    if (t + kEps >= total) finish(i, true);
}

// A tween of one value `t` seconds in: eased, applied, and finished at its end.
void TweenSystem::stepValue(uint32_t i, double t) {
    Data* d = &slot(i);
    // Zero duration goes straight to the end. This also spares a division by zero, and makes a
    // kCall complete on the step its delay runs out.
    float raw = d->duration <= 0 ? 1.0f : static_cast<float>(std::min(1.0, t / d->duration));
    if (t + kEps >= d->duration) raw = 1;
    // The end uses exactly 1 rather than the curve's result, so the value lands on its target.
    float e = raw >= 1 ? 1.0f : ease(d->easeKind, raw, d->overshoot, d->period);
    if (raw >= 1 && (d->easeKind == Ease::Flash || d->easeKind == Ease::InFlash)) e = 1;
    uint32_t gen = d->gen;
    apply(*d, e, raw);
    if (!at(i, gen)) return; // a setter killed it
    if (raw >= 1) finish(i, true);
}

void TweenSystem::update(float scaledDt, float unscaledDt, long long frame) {
    ++updating_;
    // Indexed, with the size read on each pass: tweens made by callbacks join the end of running_
    // and get their zero-time start in this same update.
    for (size_t k = 0; k < running_.size(); ++k) {
        uint32_t i = running_[k];
        Data& d = slot(i);
        if (!d.alive || d.gen != runningGen_[k] || d.inSequence) continue;
        // Zero time still steps the tween, so one without a delay reads and applies its start now.
        // A negative `frame` turns the frame comparison off.
        bool justMade = d.fresh || (frame >= 0 && d.bornFrame == frame);
        double dt = justMade ? 0.0 : (d.unscaled ? unscaledDt : scaledDt);
        d.fresh = false;
        step(i, dt);
    }
    --updating_;
    // Only the outermost update compacts; a nested one, run from a callback, would shift entries
    // under the loop still walking them. Order is kept.
    if (updating_ == 0) {
        size_t w = 0;
        for (size_t k = 0; k < running_.size(); ++k) {
            Data& d = slot(running_[k]);
            if (d.alive && d.gen == runningGen_[k] && !d.inSequence) {
                running_[w] = running_[k];
                runningGen_[w] = runningGen_[k];
                ++w;
            }
        }
        running_.resize(w);
        runningGen_.resize(w);
    }
}

void TweenSystem::onLateFrame(World& w) {
    update(w.time().deltaTime, w.time().unscaledDeltaTime, w.time().frameCount);
}

int TweenSystem::kill(const void* key, bool complete) {
    // Tweens without a target have a null key, so a null argument must not match them.
    if (!key) return 0;
    int n = 0;
    // Scans the slots rather than running_, because tweens inside sequences are no longer listed
    // there.
    for (uint32_t i = 0; i < size_; ++i) {
        Data& d = slot(i);
        if (!d.alive || d.key != key) continue;
        ++n;
        if (complete)
            step(i, kToTheEnd); // a tween inside a sequence ends too; the sequence goes on without it
        else
            finish(i, false);
    }
    return n;
}

void TweenSystem::killAll() {
    // Releases directly instead of through finish(), so no completion callback runs; children have
    // slots of their own and are reached by the same loop.
    for (uint32_t i = 0; i < size_; ++i)
        if (slot(i).alive) release(i);
    running_.clear();
    runningGen_.clear();
}

// ---------------------------------------------------------------- handles

Tween& Tween::setEase(Ease e) {
    if (auto* d = sys_ ? sys_->at(index_, gen_) : nullptr) d->easeKind = e;
    return *this;
}
Tween& Tween::setEase(Ease e, float overshoot, float period) {
    if (auto* d = sys_ ? sys_->at(index_, gen_) : nullptr) {
        d->easeKind = e;
        d->overshoot = overshoot;
        d->period = period;
    }
    return *this;
}
Tween& Tween::setDelay(float seconds) {
    if (auto* d = sys_ ? sys_->at(index_, gen_) : nullptr) d->delay = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::onComplete(std::function<void()> fn) {
    // Replaces a callback set earlier; there is one per tween.
    if (auto* d = sys_ ? sys_->at(index_, gen_) : nullptr) d->complete = std::move(fn);
    return *this;
}
Tween& Tween::setUnscaled(bool unscaled) {
    if (auto* d = sys_ ? sys_->at(index_, gen_) : nullptr) d->unscaled = unscaled;
    return *this;
}
Tween& Tween::setTarget(const void* key, const LifeToken& life) {
    if (auto* d = sys_ ? sys_->at(index_, gen_) : nullptr) {
        d->key = key;
        d->life = life;
        // A null token leaves the tween without a lifetime tie, though kill() can still find it by
        // key.
        d->hasTarget = life != nullptr;
    }
    return *this;
}
void Tween::kill(bool complete) {
    auto* d = sys_ ? sys_->at(index_, gen_) : nullptr;
    if (!d) return;
    if (complete)
        sys_->step(index_, kToTheEnd); // runs the rest at once: end values, callbacks, completion
    else
        sys_->finish(index_, false);
}
bool Tween::isActive() const {
    return sys_ && sys_->at(index_, gen_);
}
bool Tween::isPlaying() const {
    auto* d = sys_ ? sys_->at(index_, gen_) : nullptr;
    return d && d->started;
}
float Tween::duration() const {
    auto* d = sys_ ? sys_->at(index_, gen_) : nullptr;
    if (!d) return 0;
    // A sequence is made with duration 0; its real length is its timeline.
    return static_cast<float>(d->kind == kSequence ? d->seqEnd : d->duration);
}

namespace {
TweenSystem::Data* seqData(TweenSystem* s, uint32_t i, uint32_t g) {
    return s ? s->at(i, g) : nullptr;
}
} // namespace

Sequence& Sequence::insert(float atSeconds, Tween t) {
    auto* d = seqData(sys_, index_, gen_);
    auto* c = t.sys_ == sys_ ? seqData(sys_, t.index_, t.gen_) : nullptr;
    // Refuses ended handles, tweens of another system, the sequence itself, and tweens that
    // already have a parent, which would otherwise be stepped twice.
    if (!d || !c || c == d || c->inSequence) return *this;
    c->inSequence = true;
    TweenSystem::Data::Entry e;
    e.at = std::max(0.0f, atSeconds);
    // The child's delay and length are read now, so set them, or fill a nested sequence, before
    // adding it. At 1 s with delay 0.5 and duration 2 the end is 3.5.
    e.end = e.at + c->delay + (c->kind == kSequence ? c->seqEnd : c->duration);
    e.idx = t.index_;
    e.gen = t.gen_;
    d->lastStart = e.at;
    // A tween inserted early does not shorten the timeline.
    d->seqEnd = std::max(d->seqEnd, e.end);
    d->entries.push_back(std::move(e));
    return *this;
}
Sequence& Sequence::append(Tween t) {
    auto* d = seqData(sys_, index_, gen_);
    if (!d) return *this;
    return insert(static_cast<float>(d->seqEnd), t);
}
Sequence& Sequence::join(Tween t) {
    auto* d = seqData(sys_, index_, gen_);
    if (!d) return *this;
    // Start of the tween added last by append, join or insert; intervals and callbacks in between
    // do not change it, and it is 0 when there is none.
    return insert(static_cast<float>(d->lastStart), t);
}
Sequence& Sequence::appendInterval(float seconds) {
    // No entry is added; only the end moves, which pushes back later appends and the completion.
    if (auto* d = seqData(sys_, index_, gen_)) d->seqEnd += std::max(0.0f, seconds);
    return *this;
}
Sequence& Sequence::appendCallback(std::function<void()> fn) {
    if (auto* d = seqData(sys_, index_, gen_)) {
        TweenSystem::Data::Entry e;
        // Takes no time: after appendInterval(2) on an empty sequence the callback is due at 2,
        // and a following append() starts at 2 as well.
        e.at = e.end = d->seqEnd;
        e.isCall = true;
        e.fn = std::move(fn);
        d->entries.push_back(std::move(e));
    }
    return *this;
}

// ---------------------------------------------------------------- factories

namespace tween {

TweenSystem& system() {
    return World::current().system<TweenSystem>();
}

namespace {
// The transform's address serves as key, matching what kill(const Transform&) passes, and its life
// token ends the tween before `tr` could dangle.
Tween onTransform(int kind, Transform& t, float duration) {
    Tween tw = system().make(kind, duration);
    tw.setTarget(&t, t.lifeToken());
    auto& d = system().data(tw);
    d.tr = &t;
    return tw;
}
// Keeps a pointer to `field`, so `life` has to expire no later than the field goes away.
Tween onColor(int kind, Color& field, const void* key, const LifeToken& life, Color end, float duration) {
    Tween tw = system().make(kind, duration);
    tw.setTarget(key, life);
    auto& d = system().data(tw);
    d.col = &field;
    d.to = toVec(end);
    return tw;
}
Tween fadeField(Color& field, const Component& owner, float alpha, float duration) {
    Color end = field;
    end.a = alpha;
    return onColor(kAlpha, field, &owner, owner.lifeToken(), end, duration);
}
Tween counterInto(std::string& s, const Component& owner, int from, int to, float duration, bool grouping) {
    Tween tw = system().make(kCounter, duration);
    tw.setTarget(&owner, owner.lifeToken());
    auto& d = system().data(tw);
    d.str = &s;
    // The range is fixed here; the number already in the label is not read.
    d.fromCount = from;
    d.toCount = to;
    d.lastInt = from;
    d.grouping = grouping;
    return tw;
}
Tween textInto(std::string& s, const Component& owner, std::string end, float duration, bool rich) {
    Tween tw = system().make(kText, duration);
    tw.setTarget(&owner, owner.lifeToken());
    auto& d = system().data(tw);
    d.str = &s;
    d.newText = std::move(end);
    d.richText = rich;
    return tw;
}
} // namespace

// No target is set, so whatever the getter and setter capture must outlive the tween unless the
// caller adds setTarget().
Tween to(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    Tween tw = system().make(kFloat, duration);
    auto& d = system().data(tw);
    d.get = std::move(get);
    d.set = std::move(set);
    d.to.x = end;
    return tw;
}
Tween move(Transform& t, Vec3 end, float duration) {
    Tween tw = onTransform(kMove, t, duration);
    system().data(tw).to = Vec4(end, 0);
    return tw;
}
Tween moveLocal(Transform& t, Vec3 end, float duration) {
    Tween tw = onTransform(kMoveLocal, t, duration);
    system().data(tw).to = Vec4(end, 0);
    return tw;
}
Tween moveY(Transform& t, float endY, float duration) {
    Tween tw = onTransform(kMoveY, t, duration);
    system().data(tw).to.x = endY;
    return tw;
}
namespace {
Tween jumpOf(int kind, Transform& t, Vec3 end, float height, int jumps, float duration, bool snapping) {
    Tween tw = onTransform(kind, t, duration);
    auto& d = system().data(tw);
    d.to = Vec4(end, 0);
    d.height = height;
    d.jumps = std::max(1, jumps);
    d.snapping = snapping;
    return tw;
}
Tween punchOf(int kind, Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    Tween tw = onTransform(kind, t, duration);
    auto& d = system().data(tw);
    // `to` holds the offset at full strength, not an end value.
    d.to = Vec4(punch, 0);
    d.vibrato = std::max(0, vibrato);
    d.elasticity = elasticity;
    return tw;
}
} // namespace
Tween jumpLocal(Transform& t, Vec3 end, float height, int jumps, float duration, bool snapping) {
    return jumpOf(kJumpLocal, t, end, height, jumps, duration, snapping);
}
Tween jump(Transform& t, Vec3 end, float height, int jumps, float duration, bool snapping) {
    return jumpOf(kJump, t, end, height, jumps, duration, snapping);
}
Tween scale(Transform& t, Vec3 end, float duration) {
    Tween tw = onTransform(kScale, t, duration);
    system().data(tw).to = Vec4(end, 0);
    return tw;
}
Tween scale(Transform& t, float end, float duration) {
    return scale(t, Vec3(end), duration);
}
Tween rotateLocal(Transform& t, Quat end, float duration) {
    Tween tw = onTransform(kRotate, t, duration);
    system().data(tw).toRotation = end;
    return tw;
}
Tween rotateLocal(Transform& t, Vec3 endEulerDegrees, float duration) {
    // The angles become one orientation, so 360 degrees ends where it began and shows no turn;
    // rotateBy() makes whole turns.
    return rotateLocal(t, fromEuler(endEulerDegrees), duration);
}
Tween rotateBy(Transform& t, Vec3 eulerDegrees, float duration) {
    Tween tw = onTransform(kRotateBy, t, duration);
    // `to` carries Euler degrees here, which apply() scales by progress.
    system().data(tw).to = Vec4(eulerDegrees, 0);
    return tw;
}
Tween punchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    return punchOf(kPunchScale, t, punch, duration, vibrato, elasticity);
}
Tween punchPosition(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    return punchOf(kPunchPosition, t, punch, duration, vibrato, elasticity);
}

Tween fade(Image& c, float a, float d) {
    return fadeField(c.color, c, a, d);
}
Tween fade(Text& c, float a, float d) {
    return fadeField(c.color, c, a, d);
}
Tween fade(TextMesh& c, float a, float d) {
    return fadeField(c.color, c, a, d);
}
Tween fade(SpriteRenderer& c, float a, float d) {
    return fadeField(c.color, c, a, d);
}
Tween fade(MaterialColor& c, float a, float d) {
    return fadeField(c.color, c, a, d);
}
Tween color(Image& c, Color e, float d) {
    return onColor(kColor, c.color, &c, c.lifeToken(), e, d);
}
Tween color(Text& c, Color e, float d) {
    return onColor(kColor, c.color, &c, c.lifeToken(), e, d);
}
Tween color(TextMesh& c, Color e, float d) {
    return onColor(kColor, c.color, &c, c.lifeToken(), e, d);
}
Tween color(SpriteRenderer& c, Color e, float d) {
    return onColor(kColor, c.color, &c, c.lifeToken(), e, d);
}
Tween color(MaterialColor& c, Color e, float d) {
    return onColor(kColor, c.color, &c, c.lifeToken(), e, d);
}
Tween color(Color& field, const LifeToken& owner, Color end, float duration) {
    // Keyed by the field's own address, so a kill by component or transform does not match it.
    return onColor(kColor, field, &field, owner, end, duration);
}

Tween counter(Text& l, int from, int to, float d, bool g) {
    return counterInto(l.text, l, from, to, d, g);
}
Tween counter(TextMesh& l, int from, int to, float d, bool g) {
    return counterInto(l.text, l, from, to, d, g);
}
Tween text(Text& l, std::string end, float d, bool rich) {
    return textInto(l.text, l, std::move(end), d, rich);
}
Tween text(TextMesh& l, std::string end, float d, bool rich) {
    return textInto(l.text, l, std::move(end), d, rich);
}

Sequence sequence() {
    return system().makeSequence();
}

Tween delayedCall(float seconds, std::function<void()> fn) {
    // A tween of no length whose completion callback is `fn`: killing it with `complete` calls
    // `fn` early, killing it without drops the call.
    Tween tw = system().make(kCall, 0);
    tw.setDelay(seconds).onComplete(std::move(fn));
    return tw;
}

int kill(const Transform& t, bool complete) {
    return system().kill(&t, complete);
}
int kill(const Component& c, bool complete) {
    return system().kill(&c, complete);
}

std::string groupThousands(long long v) {
    bool neg = v < 0;
    // Negated as unsigned, because the lowest long long has no positive counterpart and negating
    // it would overflow.
    unsigned long long u =
        neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    std::string digits = std::to_string(u);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (neg) out += '-';
    for (size_t k = 0; k < digits.size(); ++k) {
        // A comma goes in wherever the digits left are a multiple of three: in 12345 that is
        // before the 3, giving "12,345".
        if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
        out += digits[k];
    }
    return out;
}

namespace {
size_t codePointLength(std::string_view s, size_t i) {
    size_t j = i;
    text::next(s, j);
    return j - i;
}
// The markup tag at s[i], as text drawing reads it; length 0 when s[i] is a plain character.
richtext::Tag<char> tagAt(std::string_view s, size_t i, bool richText) {
    return richText ? richtext::tagAt(s, i) : richtext::Tag<char>{};
}
} // namespace

// Has to count characters the way visiblePrefix() does, since the typewriter takes its cut from
// this total.
size_t visibleLength(std::string_view s, bool richText) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        if (size_t t = tagAt(s, i, richText).length) {
            i += t;
            continue;
        }
        i += codePointLength(s, i);
        ++n;
    }
    return n;
}

// With b as a tag, "a<b>bc</b>d" cut at 2 gives "a<b>b</b>": the tag is copied whole, and the
// closing one is added since the cut came before it.
std::string visiblePrefix(std::string_view s, size_t n, bool richText) {
    std::string out;
    std::vector<richtext::TagKind> open;
    size_t shown = 0;
    size_t i = 0;
    while (i < s.size()) {
        if (richtext::Tag<char> tag = tagAt(s, i, richText); tag.length) {
            if (shown >= n && !tag.closing) break; // a tag opening after the cut shows nothing
            if (tag.closing) {
                // Drops the latest open tag of the same kind, so overlapping tags pair up too. A
                // closing tag without a partner is copied as it is.
                for (size_t k = open.size(); k-- > 0;)
                    if (open[k] == tag.kind) {
                        open.erase(open.begin() + static_cast<long>(k));
                        break;
                    }
            } else {
                open.push_back(tag.kind);
            }
            out.append(s.substr(i, tag.length));
            i += tag.length;
            continue;
        }
        // Checked after tags, so closing tags right behind the last shown character are still
        // copied from the source.
        if (shown >= n) break;
        size_t cp = codePointLength(s, i);
        out.append(s.substr(i, cp));
        i += cp;
        ++shown;
    }
    // Closes what the cut left open, innermost first, so the formatting does not run on into the
    // old text appended after it.
    for (size_t k = open.size(); k-- > 0;)
        out.append("</").append(richtext::tagName(open[k])).append(">");
    return out;
}

} // namespace tween

} // namespace lx
