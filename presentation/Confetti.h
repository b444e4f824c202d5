#pragma once
// Switches on the celebration effect (the first child) when a round is won.
#include "flow/DataContainer.h"
#include "platform/content/Fields.h"
#include "platform/core/Component.h"

class Confetti : public lx::Component {
  public:
    void onEnable() override;
    void onDisable() override;

    /// End of the round: a won one ("state" true) activates the first child.
    void OnEndGame(Orvix::DataContainerPtr obj);

    static void describe(lx::Fields<Confetti>&) {}
};
