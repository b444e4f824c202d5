#include "presentation/OrvixControlPanelButton.h"

#include "platform/core/GameObject.h"
#include "presentation/OrvixControlPanel.h"

LX_REGISTER_COMPONENT(OrvixControlPanelButton, "OrvixControlPanelButton")

void OrvixControlPanelButton::onCreate() {
    button_.reset(getComponent<lx::Button>());
    if (!button_) return;
    lx::Ref<OrvixControlPanelButton> self(this);
    listener_ = button_->addListener([self] {
        if (!self || !self->panel) return;
        if (self->opens)
            self->panel->TellumPanelClick();
        else
            self->panel->CloseButton();
    });
}

void OrvixControlPanelButton::onDestroy() {
    if (button_) button_->removeListener(listener_);
}
