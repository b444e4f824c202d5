/*
 * Keeps a button's click listeners and picks the tint for its state. A pointer click and a direct
 * call to click() take the same path, so both need the button active and interactable. Ids come
 * from a counter that removal does not rewind, so a removed listener's id is not handed to the
 * next one added.
 */
#include "platform/ui/Button.h"

#include "platform/core/Log.h"

#include <exception>

namespace lx {

const std::vector<std::pair<const char*, ButtonTransition>>& EnumNames<ButtonTransition>::names() {
    static const std::vector<std::pair<const char*, ButtonTransition>> n = {
        {"None", ButtonTransition::None}, {"ColorTint", ButtonTransition::ColorTint}};
    return n;
}

Button::ListenerId Button::addListener(std::function<void()> fn) {
    ListenerId id = nextId_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
}

bool Button::removeListener(ListenerId id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->id == id) {
            listeners_.erase(it);
            return true;
        }
    return false;
}

void Button::removeAllListeners() {
    listeners_.clear();
}

void Button::click() {
    if (!isActiveAndEnabled() || !interactable) return;
    // A listener may change the list (or reload the scene); run the list as it was.
    auto copy = listeners_;
    for (auto& l : copy) {
        if (!l.fn) continue;
        // Caught per listener, so one that throws a std::exception is logged and those after it
        // still run.
        try {
            l.fn();
        } catch (const std::exception& e) {
            log::error(e.what(), &gameObject());
        }
    }
}

void Button::onPointerClick(const PointerEvent&) {
    click();
}

Color Button::tint() const {
    if (transition == ButtonTransition::None) return Color::white();
    // Checked before pressed_, so a button disabled while held shows disabledColor.
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

LX_REGISTER_COMPONENT(lx::Button, "Button")

} // namespace lx
