#pragma once
// The pause screen: an on-screen pause button during the round, Esc or P on a keyboard, and by
// itself when the player goes elsewhere (another window, another app); a tap anywhere on the
// screen (or Esc, P, Enter, Space) plays on. (The music player sinks the music
// while the game is held still.)
#include "flow/DataBehaviour.h"
#include "platform/content/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/input/Touch.h"
#include "platform/ui/Button.h"

namespace Code {

class PauseUI : public Orvix::DataBehaviour<> {
  public:
    /// Name of the pause screen's hold on the game's pause.
    static constexpr const char* kPauseReason = "pause";

    /// Shown while the round runs and is not paused; pauses it.
    lx::Ref<lx::Button> pauseButton;
    /// The pause screen, shown exactly while the game is paused by it.
    lx::Ref<lx::GameObject> pauseContent;
    /// Covers the whole pause screen: a tap on it plays on.
    lx::Ref<lx::Button> resumeButton;

    void onCreate() override;
    void onDestroy() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

    /// Pauses the running round (nothing happens in the menu or after the end).
    void Pause();
    /// Plays on.
    void Resume();
    bool paused() const;
    void OnKey(lx::Key key);

    static void describe(lx::Fields<PauseUI>& f) {
        f("pauseButton", &PauseUI::pauseButton)("pauseContent", &PauseUI::pauseContent)(
            "resumeButton", &PauseUI::resumeButton);
    }

  private:
    // What shows follows the hold, so the screen and the time scale can never disagree.
    void Show();
    lx::Button::ListenerId pauseListener_ = 0, resumeListener_ = 0;
    lx::Notice<lx::Key>::Id keyId_ = 0;
    lx::Notice<>::Id leftId_ = 0;
};

} // namespace Code
