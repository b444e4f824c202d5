#pragma once
// Wires a button to open or close the tuning panel; the panel itself starts hidden, so it
// cannot wire the button that opens it.
#include "flow/DataContainer.h"
#include "platform/content/Fields.h"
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
    void onEnable() override;
    void onDisable() override;

    static void describe(lx::Fields<OrvixControlPanelButton>& f) {
        f("panel", &OrvixControlPanelButton::panel)("opens", &OrvixControlPanelButton::opens);
    }

  private:
    // The opening button pauses the game; over the end screen there is nothing to pause.
    void OnEndGame(Orvix::DataContainerPtr data);
    lx::Ref<lx::Button> button_;
    lx::Button::ListenerId listener_ = 0;
};
