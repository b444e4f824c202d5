#pragma once
// The menu before a round: shows the level number after boot and starts the round on a touch
// in the lower part of the screen (or from a play control).
#include "flow/DataBehaviour.h"
#include "flow/DataContainer.h"
#include "flow/UserData.h"
#include "platform/content/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/input/Touch.h"
#include "platform/ui/Text.h"

namespace Code {

class MainMenuUI : public Orvix::DataBehaviour<> {
  public:
    /// Touches whose viewport y is below this start the round.
    static constexpr float kStartAreaTop = 0.7f;

    lx::Ref<lx::GameObject> mainMenuPrefab;
    lx::Ref<lx::Text> levelText;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

    void OnBootGame(Orvix::UserData data);
    void OnStartGame(Orvix::DataContainerPtr data);
    void OnFingerDown(const lx::Finger& finger);
    /// Starts the round (raises StartGame); the touch path checks the state first, this does not.
    void PlayButtonClick();

    static void describe(lx::Fields<MainMenuUI>& f) {
        f("mainMenuPrefab", &MainMenuUI::mainMenuPrefab)("levelText", &MainMenuUI::levelText);
    }

  private:
    void CheckTouch();

    lx::Notice<const lx::Finger&>::Id fingerDownId_ = 0;
    bool touchPending_ = false;
};

} // namespace Code
