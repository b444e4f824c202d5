#pragma once
// A horizontal slider: a value in a range, set by dragging across its rectangle. It is drawn as a
// track (its Image's colour), the part of the track left of the knob filled, and a round knob.
#include "platform/content/Fields.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

#include <functional>
#include <vector>

namespace lx {

class Slider : public Selectable {
  public:
    /// Identifies one change listener.
    using ListenerId = int;

    /// Range of the value; a reversed range works mirrored.
    float minValue = 0;
    float maxValue = 1;
    /// Rounds values to whole numbers.
    bool wholeNumbers = false;
    /// Colour of the track left of the knob.
    Color fillColor{0.35f, 0.75f, 1.0f, 1};
    /// Colour of the knob.
    Color knobColor{1, 1, 1, 1};

    /// Current value, always inside [minValue, maxValue].
    float value() const { return value_; }
    /// Sets the value (clamped, rounded when wholeNumbers); listeners run when it changed.
    void setValue(float v);
    /// Sets the value without running listeners.
    void setValueWithoutNotify(float v);
    /// Position of the value in the range, 0 to 1.
    float normalizedValue() const;
    /// Adds a listener called with the new value after each change.
    ListenerId addListener(std::function<void(float)> fn);
    /// Removes one listener; false when no listener has that id.
    bool removeListener(ListenerId id);
    /// Removes every listener.
    void removeAllListeners();

    /// Screen pixels: the thin bar across the middle of the rectangle.
    Rect trackRect() const;
    /// Screen pixels: centre of the knob. Its diameter is the rectangle's height, and it travels
    /// between the rectangle's ends so that it never pokes out.
    Vec2 knobCenter() const;
    /// Knob radius in screen pixels.
    float knobRadius() const;

    /// The value follows the pointer across the rectangle, left = min, right = max.
    void onPointerDown(const PointerEvent& e) override;
    void onPointerDrag(const PointerEvent& e) override;

    static void describe(Fields<Slider>& f) {
        f("interactable", static_cast<bool Slider::*>(&Slider::interactable));
        f("minValue", &Slider::minValue);
        f("maxValue", &Slider::maxValue);
        f("wholeNumbers", &Slider::wholeNumbers);
        f("value", &Slider::value_);
        f("fillColor", &Slider::fillColor);
        f("knobColor", &Slider::knobColor);
    }

  private:
    float clampValue(float v) const;
    void setFromPointer(Vec2 screen);
    // Where the knob's centre runs, left end and length, in screen pixels.
    Vec2 travel(const Rect& r) const;
    struct Listener {
        ListenerId id;
        std::function<void(float)> fn;
    };
    std::vector<Listener> listeners_;
    ListenerId nextId_ = 1;
    float value_ = 0;
};

} // namespace lx
