/*
 * Shows the menu on boot, fills in the question and picture once the level is loaded, and hides
 * the menu when the round starts. A touch only sets a flag, which the next onFrame turns into a
 * check of position and game state; the Confirm key checks the state at once. Both paths end in
 * PlayButtonClick, whose StartGame event also brings the call that hides the menu.
 */
#include "presentation/MainMenuUI.h"

#include "flow/InterfaceText.h"
#include "flow/OrvixEvents.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "puzzle/Level.h"

#include <string>

namespace Code {

LX_REGISTER_COMPONENT(Code::MainMenuUI, "MainMenuUI")

void MainMenuUI::onCreate() {
    if (mainMenuPrefab) mainMenuPrefab->setActive(false);
}

void MainMenuUI::onEnable() {
    fingerDownId_ = lx::World::current().system<lx::TouchSystem>().onFingerDown.add(
        [this](const lx::Finger& f) { OnFingerDown(f); });
    keyId_ = lx::World::current().system<lx::Keyboard>().onPressed.add([this](lx::Key k) { OnKey(k); });
    Orvix::OrvixEvents::OnBootGame.Subscribe(this, &MainMenuUI::OnBootGame);
    Orvix::OrvixEvents::OnStartGame.Subscribe(this, &MainMenuUI::OnStartGame);
    Orvix::OrvixEvents::OnBootGameCompleted.Subscribe(this, &MainMenuUI::OnLevelLoaded);
}

void MainMenuUI::onDisable() {
    if (auto* touch = lx::World::current().findSystem<lx::TouchSystem>())
        touch->onFingerDown.remove(fingerDownId_);
    if (auto* keys = lx::World::current().findSystem<lx::Keyboard>()) keys->onPressed.remove(keyId_);
    Orvix::OrvixEvents::OnBootGame.Unsubscribe(this, &MainMenuUI::OnBootGame);
    Orvix::OrvixEvents::OnStartGame.Unsubscribe(this, &MainMenuUI::OnStartGame);
    Orvix::OrvixEvents::OnBootGameCompleted.Unsubscribe(this, &MainMenuUI::OnLevelLoaded);
    // Otherwise a touch noted just before disabling could start the round after the menu is
    // enabled again.
    touchPending_ = false;
}

void MainMenuUI::OnBootGame(Orvix::UserData) {
    if (mainMenuPrefab) mainMenuPrefab->setActive(true);
    // The shown number is one above LevelNo, so 0 reads as 1.
    if (levelText)
        levelText->text = InterfaceText(
            "menu.level",
            {{"level", std::to_string(static_cast<long long>(Data().levelsData->LevelNo()) + 1)}});
}

void MainMenuUI::OnLevelLoaded(Orvix::DataContainerPtr) {
    // A level without its record is reported by the HUD on the same event.
    Level* level = lx::scene().findObjectOfType<Level>();
    if (!level) return;
    if (questionText) questionText->text = level->question;
    if (qImage) qImage->picture = level->image;
}

void MainMenuUI::FitToScreen() {
    auto* rect = mainMenuPrefab ? mainMenuPrefab->getComponent<lx::RectTransform>() : nullptr;
    // A hidden menu is skipped; its anchors are set on the first frame it is active.
    if (!rect || !mainMenuPrefab->activeSelf()) return;
    const lx::Vec2 screen = lx::ui::system().screenSize;
    const bool landscape = screen.x > screen.y;
    rect->anchorMin = lx::Vec2(0, 0);
    // At the default share a 1280x720 window gives 0.33; a 720x1280 or square one gives the full
    // width.
    rect->anchorMax = lx::Vec2(landscape ? landscapeWidth : 1.0f, 1);
}

void MainMenuUI::OnStartGame(Orvix::DataContainerPtr) {
    if (mainMenuPrefab) mainMenuPrefab->setActive(false);
}

void MainMenuUI::OnFingerDown(const lx::Finger&) {
    // The touch facility sends down notices before the update notices that record the finger's
    // position, so the check waits until this frame's notices are all in.
    touchPending_ = true;
}

void MainMenuUI::OnKey(lx::Key key) {
    // Enter or Space: the keyboard's "tap to play".
    if (key == lx::Key::Confirm && Data().GameState() == ::GameState::Boot) PlayButtonClick();
}

void MainMenuUI::onFrame() {
    // The window may turn or be resized at any time.
    FitToScreen();
    if (!touchPending_) return;
    // Cleared before the check, so several touches in one frame lead to a single check.
    touchPending_ = false;
    CheckTouch();
}

void MainMenuUI::CheckTouch() {
    lx::Vec2 point = Data().userInput->fingerViewPortPoint;
    // A viewport y of 0.5 starts the round and 0.7 does not; the state test keeps touches during
    // play from raising StartGame again.
    if (point.y < kStartAreaTop && Data().GameState() == ::GameState::Boot) PlayButtonClick();
}

void MainMenuUI::PlayButtonClick() {
    Orvix::OrvixEvents::StartGame(Orvix::DataContainer::Make());
}

} // namespace Code
