/*
 * Connects a button to a panel, so that a click opens or closes it. The click listener lasts from
 * creation to destruction, the end-of-game subscription only while the component is enabled. When
 * the game ends, a button that opens the panel hides itself.
 */
#include "presentation/OrvixControlPanelButton.h"

#include "flow/OrvixEvents.h"
#include "platform/core/GameObject.h"
#include "presentation/OrvixControlPanel.h"

LX_REGISTER_COMPONENT(OrvixControlPanelButton, "OrvixControlPanelButton")

void OrvixControlPanelButton::onCreate() {
    button_.reset(getComponent<lx::Button>());
    if (!button_) return;
    lx::Ref<OrvixControlPanelButton> self(this);
    listener_ = button_->addListener([self] {
        // The panel and the flag are read at the click, so changes made after creation count.
        if (!self || !self->panel) return;
        if (self->opens)
            self->panel->TellumPanelClick();
        else
            self->panel->CloseButton();
    });
}

void OrvixControlPanelButton::onEnable() {
    Orvix::OrvixEvents::OnEndGame.Subscribe(this, &OrvixControlPanelButton::OnEndGame);
}

void OrvixControlPanelButton::onDisable() {
    Orvix::OrvixEvents::OnEndGame.Unsubscribe(this, &OrvixControlPanelButton::OnEndGame);
}

void OrvixControlPanelButton::OnEndGame(Orvix::DataContainerPtr) {
    if (opens) gameObject().setActive(false);
}

void OrvixControlPanelButton::onDestroy() {
    if (button_) button_->removeListener(listener_);
}
