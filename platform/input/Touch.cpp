#include "platform/input/Touch.h"

#include "platform/graphics/Screen.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <utility>

namespace lx {

void TouchSystem::setScreenSize(Vec2 pixels) {
    Screen& s = Screen::get();
    s.width = std::max(int(pixels.x), 1);
    s.height = std::max(int(pixels.y), 1);
    World::current().system<UiSystem>().screenSize = Vec2(s.width, s.height);
}

Vec2 TouchSystem::screenSize() const {
    const Screen& s = Screen::get();
    return Vec2(std::max(s.width, 1), std::max(s.height, 1));
}

float TouchSystem::scalingFactor() const {
    return kReferenceHeight / screenSize().y;
}

const Finger* TouchSystem::find(long long index) const {
    for (auto& f : fingers_)
        if (f.index == index) return &f;
    return nullptr;
}

std::vector<const Finger*> TouchSystem::touching() const {
    std::vector<const Finger*> out;
    for (auto& f : fingers_)
        if (f.set) out.push_back(&f);
    return out;
}

void TouchSystem::inject(PointerPhase phase, long long id, Vec2 windowPixels) {
    // Flip to the bottom-left origin that screen positions use.
    pending_.push_back({phase, id, Vec2(windowPixels.x, screenSize().y - windowPixels.y)});
}

void TouchSystem::reset() {
    pending_.clear();
    fingers_.clear();
}

void TouchSystem::onSceneCleared(World&) {
    // Notices belong to components of the old scene; they unsubscribed when disabled.
}

void TouchSystem::onFrameBegin(World& world) {
    const float scale = scalingFactor();
    carryFingersOver(scale, world.time().unscaledDeltaTime);
    applyPending(scale);
    if (forwardToUi) pressControls(world);
    raiseNotices();
}

// Fingers lifted last frame are gone now; the others remember this frame's start.
void TouchSystem::carryFingersOver(float scale, float dt) {
    std::erase_if(fingers_, [](const Finger& f) { return !f.set; });
    for (auto& f : fingers_) {
        f.lastSet = f.set;
        f.lastScreenPosition = f.screenPosition;
        f.scale = scale;
        f.age += dt;
    }
}

// Applies the queued events. A finger that went down in this frame keeps its up for the next
// one, so a tap shorter than a frame is still seen as a touch; the finger's later events wait
// behind that up.
void TouchSystem::applyPending(float scale) {
    std::deque<Event> later;
    std::vector<long long> deferred;
    while (!pending_.empty()) {
        Event e = pending_.front();
        pending_.pop_front();
        if (std::find(deferred.begin(), deferred.end(), e.id) != deferred.end() || !apply(e, scale)) {
            deferred.push_back(e.id);
            later.push_back(e);
        }
    }
    pending_ = std::move(later);
}

// One event on its finger; false when it has to wait for the next frame.
bool TouchSystem::apply(const Event& e, float scale) {
    auto it =
        std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& g) { return g.index == e.id; });
    Finger* f = it == fingers_.end() ? nullptr : &*it;
    switch (e.phase) {
    case PointerPhase::Down:
        if (f) {
            f->screenPosition = e.pos;
        } else {
            Finger n;
            n.index = e.id;
            n.set = true;
            n.screenPosition = n.lastScreenPosition = n.startScreenPosition = e.pos;
            n.scale = scale;
            fingers_.push_back(n);
        }
        break;
    case PointerPhase::Move:
        if (f) f->screenPosition = e.pos;
        break;
    case PointerPhase::Up:
        if (!f) break;
        if (f->down()) return false;
        f->screenPosition = e.pos;
        f->set = false;
        break;
    }
    return true;
}

// The UI sees every press first, so a finger that lands on a control is marked before the
// notices go out.
void TouchSystem::pressControls(World& world) {
    auto uiId = [](long long index) { return index == kMouseFinger ? 0 : int(index % 0x3fffffff) + 1; };
    for (auto& f : fingers_) {
        if (f.down()) {
            ui::pointerDown(f.screenPosition, uiId(f.index));
            f.startedOverControl = world.system<UiSystem>().hitTest(f.screenPosition) != nullptr;
        } else if (f.set && f.screenDelta() != Vec2(0)) {
            ui::pointerMove(f.screenPosition, uiId(f.index));
        } else if (f.up()) {
            ui::pointerUp(f.screenPosition, uiId(f.index));
        }
    }
}

// Downs, then updates, then ups. Works on a copy: handlers may inject or read the list.
void TouchSystem::raiseNotices() {
    std::vector<Finger> snapshot = fingers_;
    for (auto& f : snapshot)
        if (f.down()) onFingerDown.raise(f);
    for (auto& f : snapshot)
        if (f.set || f.up()) onFingerUpdate.raise(f);
    for (auto& f : snapshot)
        if (f.up()) onFingerUp.raise(f);
}

void Keyboard::set(Key k, bool held) {
    if (held && !held_[static_cast<int>(k)]) pressed_.push_back(k);
    held_[static_cast<int>(k)] = held;
}

void Keyboard::leave() {
    // The key-ups go to the window that has the focus now, so none would come.
    for (bool& h : held_)
        h = false;
    pressed_.clear();
    left_ = true;
}

void Keyboard::onFrameBegin(World&) {
    std::vector<Key> now;
    now.swap(pressed_);
    for (Key k : now)
        onPressed.raise(k);
    if (std::exchange(left_, false)) onLeft.raise();
}

Vec2 Keyboard::direction() const {
    Vec2 d(0);
    if (held(Key::Left) || held(Key::A)) d.x -= 1;
    if (held(Key::Right) || held(Key::D)) d.x += 1;
    if (held(Key::Up) || held(Key::W)) d.y += 1;
    if (held(Key::Down) || held(Key::S)) d.y -= 1;
    return d;
}

namespace input {
namespace {
TouchSystem& touch() {
    return World::current().system<TouchSystem>();
}
} // namespace
void setScreenSize(float width, float height) {
    touch().setScreenSize(Vec2(width, height));
}
void mouseDown(float x, float y) {
    touch().inject(PointerPhase::Down, kMouseFinger, Vec2(x, y));
}
void mouseMove(float x, float y) {
    touch().inject(PointerPhase::Move, kMouseFinger, Vec2(x, y));
}
void mouseUp(float x, float y) {
    touch().inject(PointerPhase::Up, kMouseFinger, Vec2(x, y));
}
void touchDown(long long id, float x, float y) {
    touch().inject(PointerPhase::Down, id, Vec2(x, y));
}
void touchMove(long long id, float x, float y) {
    touch().inject(PointerPhase::Move, id, Vec2(x, y));
}
void touchUp(long long id, float x, float y) {
    touch().inject(PointerPhase::Up, id, Vec2(x, y));
}
void keyDown(Key k) {
    World::current().system<Keyboard>().set(k, true);
}
void keyUp(Key k) {
    World::current().system<Keyboard>().set(k, false);
}
void windowLeft() {
    World::current().system<Keyboard>().leave();
}
} // namespace input

} // namespace lx
