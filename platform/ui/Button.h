#pragma once
// A clickable control: click listeners with ids, interactable state and a visual transition.
#include "platform/content/Fields.h"
#include "platform/ui/Selectable.h"

#include <functional>
#include <vector>

namespace lx {

/// How the button shows its state; None leaves its look alone.
enum class ButtonTransition { None, ColorTint };

template <> struct EnumNames<ButtonTransition> {
    static const std::vector<std::pair<const char*, ButtonTransition>>& names();
};

class Button : public Selectable {
  public:
    /// Identifies one click listener.
    using ListenerId = int;

    /// How the state shows (OrvixButton and the like set None and animate instead).
    ButtonTransition transition = ButtonTransition::ColorTint;
    /// Tints of the ColorTint transition: at rest, while pressed, while not interactable.
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// Adds a click listener; the id removes it again.
    ListenerId addListener(std::function<void()> fn);
    /// Removes one listener; false when no listener has that id.
    bool removeListener(ListenerId id);
    /// Removes every listener, also those wired by content.
    void removeAllListeners();
    size_t listenerCount() const { return listeners_.size(); }
    /// Runs the listeners when active and interactable (what a click does).
    void click();

    /// A click runs the listeners (see click()).
    void onPointerClick(const PointerEvent& e) override;
    /// Multiplier the renderer applies to the button's image: white unless ColorTint shows a state.
    Color tint() const;

    /// Authored fields; a template so that derived buttons author the same fields.
    template <class T> static void describe(Fields<T>& f) {
        f("interactable", static_cast<bool T::*>(&T::interactable));
        f("transition", static_cast<ButtonTransition T::*>(&T::transition));
        f("normalColor", static_cast<Color T::*>(&T::normalColor));
        f("pressedColor", static_cast<Color T::*>(&T::pressedColor));
        f("disabledColor", static_cast<Color T::*>(&T::disabledColor));
    }

  private:
    struct Listener {
        ListenerId id;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    ListenerId nextId_ = 1;
};

} // namespace lx
