#pragma once
// Wires a button to open or close the tuning panel; the panel itself starts hidden, so it
// cannot wire the button that opens it.
#include "platform/content/Content.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"

class OrvixControlPanel;

class OrvixControlPanelButton : public lx::Component {
  public:
    lx::Ref<OrvixControlPanel> panel;
    /// True: the button opens the panel (TellumPanelClick); false: it closes it (CloseButton).
    bool opens = true;

    void onCreate() override;
    void onDestroy() override;

    static void describe(lx::Fields<OrvixControlPanelButton>& f) {
        f("panel", &OrvixControlPanelButton::panel)("opens", &OrvixControlPanelButton::opens);
    }

  private:
    lx::Ref<lx::Button> button_;
    lx::Button::ListenerId listener_ = 0;
};
