/*
 * Listens for the end of the round only while enabled, and reacts to a win alone.
 */
#include "presentation/Confetti.h"

#include "flow/OrvixEvents.h"
#include "platform/core/GameObject.h"

LX_REGISTER_COMPONENT(Confetti, "Confetti")

void Confetti::onEnable() {
    Orvix::OrvixEvents::OnEndGame.Subscribe(this, &Confetti::OnEndGame);
}

void Confetti::onDisable() {
    Orvix::OrvixEvents::OnEndGame.Unsubscribe(this, &Confetti::OnEndGame);
}

void Confetti::OnEndGame(Orvix::DataContainerPtr obj) {
    if (!Orvix::RoundEnd::Read(obj).playerWon) return;
    // Without a child a win changes nothing; nothing here deactivates the effect again.
    if (lx::Transform* effect = transform().child(0)) effect->gameObject().setActive(true);
}
