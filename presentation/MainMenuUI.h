#pragma once
// The menu before a round: shows the level number after boot and starts the round on a touch
// in the lower part of the screen (or from a play control).
#include "flow/DataBehaviour.h"
#include "flow/DataContainer.h"
#include "flow/UserData.h"
#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/input/Touch.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Code {

class MainMenuUI : public Orvix::DataBehaviour<> {
  public:
    /// Touches whose viewport y is below this start the round.
    static constexpr float kStartAreaTop = 0.7f;

    lx::Ref<lx::GameObject> mainMenuPrefab;
    lx::Ref<lx::Text> levelText;
    /// The level's question and picture, so the player can read them before the rivals run.
    lx::Ref<lx::Text> questionText;
    lx::Ref<lx::Image> qImage;
    /// Share of the screen's width the menu keeps to, on the left, when the window is wider than
    /// tall; the boards in the middle of the view stay clear of the title.
    float landscapeWidth = 0.33f;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

    void OnBootGame(Orvix::UserData data);
    /// Fills in the question and picture once the level is in place.
    void OnLevelLoaded(Orvix::DataContainerPtr data);
    void OnStartGame(Orvix::DataContainerPtr data);
    void OnFingerDown(const lx::Finger& finger);
    /// Confirm (Enter or Space) on the menu starts the round, as a touch does.
    void OnKey(lx::Key key);
    /// Starts the round (raises StartGame); the touch path checks the state first, this does not.
    void PlayButtonClick();

    static void describe(lx::Fields<MainMenuUI>& f) {
        f("mainMenuPrefab", &MainMenuUI::mainMenuPrefab)("levelText", &MainMenuUI::levelText)(
            "questionText", &MainMenuUI::questionText)("qImage", &MainMenuUI::qImage)(
            "landscapeWidth", &MainMenuUI::landscapeWidth);
    }

  private:
    void CheckTouch();
    void FitToScreen();

    lx::Notice<const lx::Finger&>::Id fingerDownId_ = 0;
    lx::Notice<lx::Key>::Id keyId_ = 0;
    bool touchPending_ = false;
};

} // namespace Code
