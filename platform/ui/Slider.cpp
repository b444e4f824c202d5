/*
 * Holds a value in a range and converts it to and from a knob position on screen. Pointer presses
 * and drags go through setFromPointer() to setValue(), which clamps, stores and then notifies.
 * Drawing geometry and pointer input share travel(), so the knob is shown where the pointer put
 * it.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace lx {

float Slider::clampValue(float v) const {
    // std::clamp needs its low bound first, so a reversed range is sorted here.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValueWithoutNotify(float v) {
    value_ = clampValue(v);
}

void Slider::setValue(float v) {
    float nv = clampValue(v);
    // Also ends the recursion when a listener sets the same value again.
    if (nv == value_) return;
    value_ = nv;
    // Iterating a copy lets a listener add or remove listeners during the loop.
    auto copy = listeners_;
    for (auto& l : copy)
        if (l.fn) l.fn(value_);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // The signs cancel in a reversed range: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
    return (value_ - minValue) / (maxValue - minValue);
}

Slider::ListenerId Slider::addListener(std::function<void(float)> fn) {
    ListenerId id = nextId_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
}

bool Slider::removeListener(ListenerId id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->id == id) {
            listeners_.erase(it);
            return true;
        }
    return false;
}

void Slider::removeAllListeners() {
    listeners_.clear();
}

Vec2 Slider::travel(const Rect& r) const {
    // The knob's diameter is the shorter side. A 200x40 rectangle at x = 100 gives a start of 120
    // and a length of 160.
    float d = std::min(r.size.y, r.size.x);
    return {r.min.x + d * 0.5f, std::max(r.size.x - d, 0.0f)};
}

float Slider::knobRadius() const {
    auto* r = getComponent<RectTransform>();
    if (!r) return 0;
    Rect sr = r->screenRect();
    return std::max(std::min(sr.size.y, sr.size.x), 0.0f) * 0.5f;
}

Rect Slider::trackRect() const {
    auto* r = getComponent<RectTransform>();
    if (!r) return {};
    Rect sr = r->screenRect();
    // Three tenths of the height, but at least 2 pixels unless the rectangle is thinner: 40 gives
    // 12, 5 gives 2.
    float h = std::max(sr.size.y * 0.3f, std::min(sr.size.y, 2.0f));
    return {{sr.min.x, sr.center().y - h * 0.5f}, {sr.size.x, h}};
}

Vec2 Slider::knobCenter() const {
    auto* r = getComponent<RectTransform>();
    if (!r) return Vec2(0);
    Rect sr = r->screenRect();
    Vec2 t = travel(sr);
    // The range fields are public and may change after the value was stored, so the fraction can
    // leave 0 to 1.
    float v = std::clamp(normalizedValue(), 0.0f, 1.0f);
    return {t.x + t.y * v, sr.center().y};
}

void Slider::setFromPointer(Vec2 screen) {
    if (!interactable) return;
    auto* r = getComponent<RectTransform>();
    if (!r) return;
    Rect sr = r->screenRect();
    if (sr.size.x <= 0) return;
    // The knob's centre follows the finger, so a dragged knob stays under it.
    Vec2 run = travel(sr);
    // A rectangle no wider than it is high leaves the knob no run, so its full width is used
    // instead of dividing by zero.
    float t = run.y > 0 ? (screen.x - run.x) / run.y : (screen.x - sr.min.x) / sr.size.x;
    t = std::clamp(t, 0.0f, 1.0f);
    setValue(minValue + (maxValue - minValue) * t);
}

void Slider::onPointerDown(const PointerEvent& e) {
    Selectable::onPointerDown(e);
    setFromPointer(e.position);
}

void Slider::onPointerDrag(const PointerEvent& e) {
    setFromPointer(e.position);
}

LX_REGISTER_COMPONENT(lx::Slider, "Slider")

} // namespace lx
