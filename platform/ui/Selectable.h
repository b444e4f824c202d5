#pragma once
// Base of UI controls that take pointer events (buttons, sliders).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lx {

class Selectable;

/// One pointer event as the UI delivers it.
struct PointerEvent {
    /// Screen position in pixels from the bottom-left corner.
    Vec2 position{0};
    /// Finger id (0 for the mouse).
    int pointerId = 0;
    /// The control the press began on (may be gone by the time a delayed handler reads it).
    Ref<Selectable> pressed;
};

class Selectable : public Component {
  public:
    /// Whether the control reacts to the pointer.
    bool interactable = true;

    /// A press began on this control.
    virtual void onPointerDown(const PointerEvent&) { pressed_ = true; }
    /// The press that began on this control ended (anywhere on the screen).
    virtual void onPointerUp(const PointerEvent&) { pressed_ = false; }
    /// The press ended over the control it began on.
    virtual void onPointerClick(const PointerEvent&) {}
    /// The pointer moved while pressed on this control.
    virtual void onPointerDrag(const PointerEvent&) {}
    /// Whether a press is held (between the base's down and up handling).
    bool pressed() const { return pressed_; }

  protected:
    bool pressed_ = false;
};

} // namespace lx
