#pragma once
// Sounds of the screens: a cue played when its object is shown (an end-screen group, a star) or
// when a round ends, and the music loop that goes with the state of the round.
#include "flow/DataContainer.h"
#include "platform/content/Fields.h"
#include "platform/core/Component.h"

#include <string>

namespace Code {

class SoundCue : public lx::Component {
  public:
    /// Name of the synthesized cue.
    std::string cue;
    /// Share of the master volume, 0..1.
    float gain = 1;
    /// Seconds of scaled game time between the moment and the sound.
    float delay = 0;
    /// Off: plays whenever the object becomes active. On: plays when a round ends.
    bool onEndGame = false;
    /// With onEndGame: "win" plays only when the player won, "fail" only when a rival did, ""
    /// either way.
    std::string endState;

    void onEnable() override;
    void onDisable() override;

    static void describe(lx::Fields<SoundCue>& f) {
        f("cue", &SoundCue::cue)("gain", &SoundCue::gain)("delay", &SoundCue::delay)(
            "onEndGame", &SoundCue::onEndGame)("endState", &SoundCue::endState);
    }

  private:
    void Sound();
    void EndGame(Orvix::DataContainerPtr);
};

/// Loops one track on the menu, one during play and one on the end screen. The music never stops:
/// it sinks under the round's end fanfare and while the game is held still, and one track fades
/// into the next.
class MusicPlayer : public lx::Component {
  public:
    std::string menuTrack = "menu";
    std::string playTrack = "play";
    std::string endTrack = "end";
    /// Seconds of game time from the end of a round to the end track; the play music stays until
    /// then, at fanfareLevel, under the chime and the end screen's jingles.
    float endDelay = 4.0f;
    /// Share of the music's level under the fanfare, and while the game is paused.
    float fanfareLevel = 0.35f;
    float pausedLevel = 0.3f;

    void onFrame() override;

    static void describe(lx::Fields<MusicPlayer>& f) {
        f("menuTrack", &MusicPlayer::menuTrack)("playTrack", &MusicPlayer::playTrack)(
            "endTrack", &MusicPlayer::endTrack)("endDelay", &MusicPlayer::endDelay)(
            "fanfareLevel", &MusicPlayer::fanfareLevel)("pausedLevel", &MusicPlayer::pausedLevel);
    }

  private:
    double endedAt_ = -1;
};

/// Toggles the sound on and off when its button is clicked, and shows which it is.
class MuteButton : public lx::Component {
  public:
    lx::Picture soundOn{"emoji:🔊"};
    lx::Picture soundOff{"emoji:🔇"};

    void onCreate() override;
    void onDestroy() override;
    void onFrame() override;

    static void describe(lx::Fields<MuteButton>& f) {
        f("soundOn", &MuteButton::soundOn)("soundOff", &MuteButton::soundOff);
    }

  private:
    void Show();
    int listener_ = 0;
    bool hooked_ = false;
};

} // namespace Code
