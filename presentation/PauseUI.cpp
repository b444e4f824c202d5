#include "presentation/PauseUI.h"

#include "flow/OrvixEvents.h"
#include "platform/core/Pause.h"
#include "platform/core/World.h"

namespace Code {

LX_REGISTER_COMPONENT(Code::PauseUI, "PauseUI")

void PauseUI::onCreate() {
    lx::Ref<PauseUI> self(this);
    if (pauseButton)
        pauseListener_ = pauseButton->addListener([self] {
            if (self) self->Pause();
        });
    if (resumeButton)
        resumeListener_ = resumeButton->addListener([self] {
            if (self) self->Resume();
        });
    Show();
}

void PauseUI::onDestroy() {
    if (pauseButton) pauseButton->removeListener(pauseListener_);
    if (resumeButton) resumeButton->removeListener(resumeListener_);
}

void PauseUI::onEnable() {
    auto& keys = lx::World::current().system<lx::Keyboard>();
    keyId_ = keys.onPressed.add([this](lx::Key k) { OnKey(k); });
    // Nobody is watching the round: it waits for the player, who plays on by a tap.
    leftId_ = keys.onLeft.add([this] { Pause(); });
}

void PauseUI::onDisable() {
    if (auto* keys = lx::World::current().findSystem<lx::Keyboard>()) {
        keys->onPressed.remove(keyId_);
        keys->onLeft.remove(leftId_);
    }
}

bool PauseUI::paused() const {
    auto* p = lx::World::current().findSystem<lx::Pause>();
    return p && p->held(kPauseReason);
}

void PauseUI::Pause() {
    // In the menu nothing runs yet, and on the end screen nothing is left to stop.
    if (paused() || Orvix::OrvixEvents::gameState != GameState::Game || Orvix::OrvixEvents::endGame) return;
    lx::pause().hold(kPauseReason);
    Show();
}

void PauseUI::Resume() {
    if (!paused()) return;
    lx::pause().release(kPauseReason);
    Show();
}

void PauseUI::OnKey(lx::Key key) {
    if (key == lx::Key::Pause) {
        if (paused())
            Resume();
        else
            Pause();
    } else if (key == lx::Key::Confirm && paused()) {
        Resume();
    }
}

void PauseUI::onFrame() {
    Show();
}

void PauseUI::Show() {
    const bool on = paused();
    if (pauseContent && pauseContent->activeSelf() != on) pauseContent->setActive(on);
    // Not over the tuning panel either, which holds the game still in its own name.
    auto* hold = lx::World::current().findSystem<lx::Pause>();
    const bool offer = !on && !(hold && hold->any()) && Orvix::OrvixEvents::gameState == GameState::Game &&
                       !Orvix::OrvixEvents::endGame;
    if (pauseButton && pauseButton->gameObject().activeSelf() != offer)
        pauseButton->gameObject().setActive(offer);
}

} // namespace Code
