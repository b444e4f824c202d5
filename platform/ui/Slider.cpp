#include "platform/ui/Slider.h"

#include "platform/ui/RectTransform.h"

#include <cmath>

namespace lx {

float Slider::clampValue(float v) const {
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
    if (nv == value_) return;
    value_ = nv;
    auto copy = listeners_;
    for (auto& l : copy)
        if (l.fn) l.fn(value_);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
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

void Slider::setFromPointer(Vec2 screen) {
    if (!interactable) return;
    auto* r = getComponent<RectTransform>();
    if (!r) return;
    Rect sr = r->screenRect();
    if (sr.size.x <= 0) return;
    float t = std::clamp((screen.x - sr.min.x) / sr.size.x, 0.0f, 1.0f);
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
