/*
 * Scales a button down on press and back up on release, passing each of these events to the base
 * button only once its tween completes. An accepted click goes to the base at once. Callbacks
 * check their reference first, since the button can be gone before a tween or timer ends.
 */
#include "presentation/OrvixButton.h"

#include "platform/core/GameObject.h"
#include "platform/services/Audio.h"
#include "platform/tween/Tween.h"

namespace Orvix::Utils::UI {

void OrvixButton::onCreate() {
    transition = lx::ButtonTransition::None;
}

void OrvixButton::onPointerDown(const lx::PointerEvent& eventData) {
    if (interactable) lx::audio::play(pressCue);
    lx::Ref<OrvixButton> self(this);
    lx::tween::scale(transform(), 0.9f, 0.2f).onComplete([self, eventData] {
        if (self) self->lx::Button::onPointerDown(eventData);
    });
}

void OrvixButton::onPointerUp(const lx::PointerEvent& eventData) {
    if (gameObject().isDestroyed()) return;
    lx::Ref<OrvixButton> self(this);
    lx::tween::scale(transform(), 1.0f, 0.2f).setEase(lx::Ease::OutBack, 4, 0).onComplete([self, eventData] {
        if (self) self->lx::Button::onPointerUp(eventData);
    });
}

void OrvixButton::onPointerClick(const lx::PointerEvent& eventData) {
    if (isClicked) return;
    // Set before the base handles the click, so a click raised from within that handling is
    // dropped too. After a click at 1.0 s, one at 1.2 s is dropped and one at 1.4 s passes.
    isClicked = true;
    lx::Button::onPointerClick(eventData);
    lx::Ref<OrvixButton> self(this);
    lx::tween::sequence().appendInterval(0.3f).appendCallback([self] {
        if (self) self->isClicked = false;
    });
}

} // namespace Orvix::Utils::UI

LX_REGISTER_COMPONENT(Orvix::Utils::UI::OrvixButton, "OrvixButton")
