#include "presentation/MainMenuUI.h"

#include "flow/OrvixEvents.h"
#include "platform/core/World.h"

#include <string>

namespace Code {

LX_REGISTER_COMPONENT(Code::MainMenuUI, "MainMenuUI")

void MainMenuUI::onCreate() {
    if (mainMenuPrefab) mainMenuPrefab->setActive(false);
}

void MainMenuUI::onEnable() {
    fingerDownId_ = lx::World::current().system<lx::TouchSystem>().onFingerDown.add(
        [this](const lx::Finger& f) { OnFingerDown(f); });
    Orvix::OrvixEvents::OnBootGame.Subscribe(this, &MainMenuUI::OnBootGame);
    Orvix::OrvixEvents::OnStartGame.Subscribe(this, &MainMenuUI::OnStartGame);
}

void MainMenuUI::onDisable() {
    if (auto* touch = lx::World::current().findSystem<lx::TouchSystem>())
        touch->onFingerDown.remove(fingerDownId_);
    Orvix::OrvixEvents::OnBootGame.Unsubscribe(this, &MainMenuUI::OnBootGame);
    Orvix::OrvixEvents::OnStartGame.Unsubscribe(this, &MainMenuUI::OnStartGame);
    touchPending_ = false;
}

void MainMenuUI::OnBootGame(Orvix::UserData) {
    if (mainMenuPrefab) mainMenuPrefab->setActive(true);
    if (levelText)
        levelText->text = "LEVEL " + std::to_string(static_cast<long long>(Data().levelsData->LevelNo()) + 1);
}

void MainMenuUI::OnStartGame(Orvix::DataContainerPtr) {
    if (mainMenuPrefab) mainMenuPrefab->setActive(false);
}

void MainMenuUI::OnFingerDown(const lx::Finger&) {
    // The touch facility sends down notices before the update notices that record the finger's
    // position, so the check waits until this frame's notices are all in.
    touchPending_ = true;
}

void MainMenuUI::onFrame() {
    if (!touchPending_) return;
    touchPending_ = false;
    CheckTouch();
}

void MainMenuUI::CheckTouch() {
    lx::Vec2 point = Data().userInput->fingerViewPortPoint;
    if (point.y < kStartAreaTop && Data().GameState() == ::GameState::Boot) PlayButtonClick();
}

void MainMenuUI::PlayButtonClick() {
    Orvix::OrvixEvents::StartGame(Orvix::DataContainer::Make());
}

} // namespace Code
