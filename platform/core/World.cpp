/*
 * Drives a world frame by frame: subsystem frame-begin calls, as many fixed physics steps as the
 * scaled time covers, object starts and frame calls, due sequences, late-frame and render calls,
 * the freeing of destroyed objects, then a scene load asked for meanwhile. Sequences run from
 * start or resumeDue through run, and a wait reports back through suspendFor, which finds its
 * entry in the thread-local gRunning. The current world is thread-local too; frame and
 * loadSceneNow set it and hand it back if there was one.
 */
#include "platform/core/World.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace lx {

// ---------------------------------------------------------------- sequences

struct CoroutineScheduler::Entry {
    CoroutineId id;
    Co root;
    Component* host;
    std::weak_ptr<const char> hostAlive;
    // Where to resume, which differs from root while a nested sequence waits; empty until
    // suspendFor fills it again.
    std::coroutine_handle<> leaf;
    double wakeAt = 0;
    long long startFrame = 0;
    bool oneFrame = false;
    bool dead = false;
};

namespace {
thread_local CoroutineScheduler::Entry* gRunning = nullptr;
thread_local World* gCurrent = nullptr;
std::uint64_t nextWorldId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
thread_local long long gFrame = 0;
thread_local double gNow = 0;
} // namespace

// Files the wait in the running entry using the clocks last set by start or resumeDue: at gNow 10,
// a wait of 0.5 wakes at 10.5.
void detail::suspendFor(std::coroutine_handle<> h, double seconds, bool oneFrame) {
    if (!gRunning) throw std::logic_error("a sequence waited outside the scheduler");
    gRunning->leaf = h;
    gRunning->oneFrame = oneFrame;
    gRunning->wakeAt = gNow + seconds;
    gRunning->startFrame = gFrame;
}

CoroutineScheduler::~CoroutineScheduler() {
    clear();
}

// gRunning is saved and put back because a sequence may start another, nesting a second run inside
// this one.
void CoroutineScheduler::run(Entry& e) {
    Entry* prev = gRunning;
    gRunning = &e;
    auto leaf = e.leaf;
    e.leaf = {};
    leaf.resume();
    gRunning = prev;
    auto h = e.root.handle();
    if (h.done()) {
        e.dead = true;
        if (auto err = h.promise().error)
            log::failuresLogged([&] { std::rethrow_exception(err); },
                                [&] { return e.hostAlive.expired() ? nullptr : &e.host->gameObject(); },
                                "a sequence");
    }
}

// Runs the sequence up to its first wait before returning, so the id may belong to one that has
// already ended; 0 means nothing was started. Entries are held by pointer, so ref stays valid when
// the sequence starts others and entries_ grows.
CoroutineId CoroutineScheduler::start(Component* host, Co co) {
    if (!co.handle()) return 0;
    if (!host || !host->isActiveAndEnabled()) return 0; // sequences live only on active hosts
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->host = host;
    e->hostAlive = host->lifeToken();
    e->leaf = co.handle();
    e->root = std::move(co);
    Entry& ref = *e;
    entries_.push_back(std::move(e));
    if (World::hasCurrent()) {
        gNow = World::current().time().time;
        gFrame = World::current().time().frameCount;
    }
    ++resuming_;
    run(ref);
    --resuming_;
    // Read before compact, which may free the entry.
    CoroutineId id = ref.id;
    if (resuming_ == 0) compact();
    return id;
}

// Only marks entries while a sequence is being resumed: one may stop itself, and its frame must
// not be freed while it runs.
void CoroutineScheduler::stop(CoroutineId id) {
    for (auto& e : entries_)
        if (e->id == id) e->dead = true;
    if (resuming_ == 0) compact();
}

void CoroutineScheduler::stopAll(Component* host) {
    bool any = false;
    for (auto& e : entries_)
        if (e->host == host && !e->dead) {
            e->dead = true;
            any = true;
        }
    if (any && resuming_ == 0) compact();
}

void CoroutineScheduler::resumeDue(double now, long long frame) {
    gNow = now;
    gFrame = frame;
    ++resuming_;
    // Sequences started during this pass land past n and are left for a later one.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.dead) continue;
        // The token is tested first, since host may point to a freed component.
        if (e.hostAlive.expired() || !e.host->isActiveAndEnabled()) {
            e.dead = true;
            continue;
        }
        // A wait begun in this frame cannot end in it, even one of zero seconds: begun in frame 7,
        // it resumes in frame 8 at the earliest.
        if (!e.leaf || e.startFrame >= frame) continue;
        // One-frame waits ignore the clock, so they go on while game time is paused.
        if (!e.oneFrame && now + 1e-9 < e.wakeAt) continue;
        run(e);
    }
    --resuming_;
    compact();
}

void CoroutineScheduler::compact() {
    // Erase dead entries; freeing a root frees the whole chain of nested sequences.
    auto it = std::remove_if(entries_.begin(), entries_.end(), [](auto& e) { return e->dead; });
    std::vector<std::unique_ptr<Entry>> doomed(std::make_move_iterator(it),
                                               std::make_move_iterator(entries_.end()));
    entries_.erase(it, entries_.end());
    doomed.clear();
}

size_t CoroutineScheduler::count() const {
    size_t n = 0;
    for (auto& e : entries_)
        if (!e->dead) ++n;
    return n;
}

void CoroutineScheduler::clear() {
    for (auto& e : entries_)
        e->dead = true;
    if (resuming_ == 0) entries_.clear();
}

// ---------------------------------------------------------------- world

World::World() : scene_(std::make_unique<Scene>()), previous_(gCurrent), id_(nextWorldId()) {
    gCurrent = this;
}

// This world is made current so that code run by the scene's teardown finds it. The scene goes
// before the subsystems, which its objects may still use while being freed.
World::~World() {
    coroutines_.clear();
    World* prev = gCurrent;
    gCurrent = this;
    scene_.reset();
    ordered_.clear();
    systems_.clear();
    gCurrent = prev == this ? previous_ : prev;
}

World::Enter::Enter(World& w) : previous_(gCurrent) {
    gCurrent = &w;
}
World::Enter::~Enter() {
    gCurrent = previous_;
}

World& World::current() {
    if (!gCurrent) throw std::logic_error("no world is running");
    return *gCurrent;
}
bool World::hasCurrent() {
    return gCurrent != nullptr;
}

void World::addSystem(std::type_index type, std::unique_ptr<Subsystem> s) {
    Subsystem* raw = s.get();
    auto old = systems_.find(type);
    if (old != systems_.end()) {
        // The raw pointer leaves ordered_ before the erase below frees the subsystem.
        ordered_.erase(std::remove(ordered_.begin(), ordered_.end(), old->second.get()), ordered_.end());
        systems_.erase(old);
    }
    systems_.emplace(type, std::move(s));
    ordered_.push_back(raw);
    // Stable, so subsystems of equal order keep the order they were installed in.
    std::stable_sort(ordered_.begin(), ordered_.end(),
                     [](Subsystem* a, Subsystem* b) { return a->order() < b->order(); });
}

const std::vector<Subsystem*>& World::stageList() {
    // A copy, so a subsystem made during a stage cannot invalidate the walk; the buffer is reused.
    stage_.assign(ordered_.begin(), ordered_.end());
    return stage_;
}

void World::frame(float realDt) {
    World* prev = gCurrent;
    gCurrent = this;
    inFrame_ = true;
    Time& t = time_;
    t.frameCount++;
    t.unscaledDeltaTime = realDt;
    t.unscaledTime += realDt;
    float scaled = std::min(realDt * t.timeScale, t.maximumDeltaTime);

    for (Subsystem* s : stageList())
        s->onFrameBegin(*this);

    // Fixed steps of scaled time; none while paused.
    if (t.timeScale > 0) {
        // With steps of 0.02, a frame of 0.05 on an empty accumulator runs two steps and keeps
        // 0.01, giving a stepFraction of 0.5. The 1e-7 below lets a step run despite rounding and
        // can leave a tiny negative rest, which the clamp hides.
        physicsAccumulator_ += scaled;
        while (physicsAccumulator_ + 1e-7 >= t.fixedDeltaTime) {
            physicsAccumulator_ -= t.fixedDeltaTime;
            t.inFixedStep = true;
            t.deltaTime = t.fixedDeltaTime;
            t.fixedTime += t.fixedDeltaTime;
            Transform::beginPhysicsStep();
            lastPhysicsStep_ = Transform::physicsStepSerial();
            // Ends the step even when a call below throws, so later pose changes are not taken for
            // stepped ones.
            struct StepEnd {
                ~StepEnd() { Transform::endPhysicsStep(); }
            } stepEnd;
            scene_->runPhysicsStep();
            for (Subsystem* s : stageList())
                s->onPhysicsStep(*this, t.fixedDeltaTime);
            t.inFixedStep = false;
        }
        t.stepFraction = std::clamp(float(physicsAccumulator_ / t.fixedDeltaTime), 0.0f, 1.0f);
    }
    // The frame's own calls, the camera and drawing see poses between the last two steps.
    Transform::setDrawnStep(lastPhysicsStep_, t.stepFraction);
    // Physics steps saw the fixed step as deltaTime and the previous frame's time; the calls below
    // see this frame's values.
    t.deltaTime = scaled;
    t.time += scaled;

    scene_->runStarts();
    scene_->runFrame();
    coroutines_.resumeDue(t.time, t.frameCount);
    for (Subsystem* s : stageList())
        s->onLateFrame(*this);
    for (Subsystem* s : stageList())
        s->onRender(*this);
    scene_->flushDestroyed();
    inFrame_ = false;
    if (pendingScene_ >= 0) {
        int idx = pendingScene_;
        pendingScene_ = -1;
        loadSceneNow(idx);
    }
    gCurrent = prev ? prev : this;
}

// During a frame the last request wins, and a negative index is dropped because it means none is
// pending.
void World::loadScene(int index) {
    if (inFrame_)
        pendingScene_ = index;
    else
        loadSceneNow(index);
}

// Subsystems are told once while the old objects still exist and again after they are freed. Both
// walks use copies, so a subsystem added meanwhile cannot invalidate them.
void World::loadSceneNow(int index) {
    World* prev = gCurrent;
    gCurrent = this;
    for (Subsystem* s : std::vector<Subsystem*>(ordered_))
        s->onSceneTeardown(*this);
    scene_->clear();
    for (Subsystem* s : std::vector<Subsystem*>(ordered_))
        s->onSceneCleared(*this);
    // Leftover time from the old scene must not step the new one.
    physicsAccumulator_ = 0;
    ++sceneLoads_;
    if (sceneBuilder_) sceneBuilder_(*this, index);
    gCurrent = prev ? prev : this;
}

} // namespace lx
