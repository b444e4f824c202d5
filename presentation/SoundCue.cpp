/*
 * Decides when the screens' sounds are heard. SoundCue plays one cue, either on being enabled or
 * on the end-of-game event; MusicPlayer picks track and level anew each frame from the shared game
 * state; MuteButton flips the global mute flag and mirrors it in its picture.
 */
#include "presentation/SoundCue.h"

#include "flow/OrvixEvents.h"
#include "platform/core/GameObject.h"
#include "platform/core/Pause.h"
#include "platform/core/World.h"
#include "platform/services/Audio.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace Code {

LX_REGISTER_COMPONENT(Code::SoundCue, "SoundCue")
LX_REGISTER_COMPONENT(Code::MusicPlayer, "MusicPlayer")
LX_REGISTER_COMPONENT(Code::MuteButton, "MuteButton")

void SoundCue::onEnable() {
    if (onEndGame)
        Orvix::OrvixEvents::OnEndGame.Subscribe(this, &SoundCue::EndGame);
    else
        Sound();
}

void SoundCue::onDisable() {
    if (onEndGame) Orvix::OrvixEvents::OnEndGame.Unsubscribe(this, &SoundCue::EndGame);
}

void SoundCue::EndGame(Orvix::DataContainerPtr data) {
    if (!endState.empty()) {
        // A rival's full board is not the player's success.
        bool won = data && data->Contains("state") && data->Get<bool>("state");
        // "win" needs won to be true, and any other non-empty value needs it false. Missing data
        // or a missing "state" counts as not won.
        if ((endState == "win") != won) return;
    }
    Sound();
}

void SoundCue::Sound() {
    // A zero, negative, infinite or NaN delay plays the cue at once.
    if (!(delay > 0 && std::isfinite(delay))) return lx::audio::play(cue, gain);
    lx::Ref<SoundCue> self(this);
    lx::tween::delayedCall(delay, [self] {
        if (self) lx::audio::play(self->cue, self->gain);
    }).setTarget(this, lifeToken());
}

void MusicPlayer::onFrame() {
    const double now = lx::time().time;
    float level = 1;
    switch (Orvix::OrvixEvents::gameState) {
    case GameState::Boot:
        endedAt_ = -1;
        lx::audio::music(menuTrack);
        break;
    case GameState::Game:
        endedAt_ = -1;
        lx::audio::music(playTrack);
        break;
    default:
        // -1 means no end has been seen yet. With an end at 10 s and endDelay 4, the running track
        // stays, lowered, until 14 s.
        if (endedAt_ < 0) endedAt_ = now;
        if (now - endedAt_ >= endDelay) {
            lx::audio::music(endTrack);
        } else {
            // Whatever played on, under the fanfare: a gap of silence would sound like a fault.
            level = fanfareLevel;
        }
        break;
    }
    auto* pause = lx::World::current().findSystem<lx::Pause>();
    // The lower level wins, so a pause during the fanfare never makes the music louder.
    if (pause && pause->any()) level = std::min(level, pausedLevel);
    lx::audio::setMusicLevel(level);
}

void MuteButton::onCreate() {
    auto* button = getComponent<lx::Button>();
    if (!button) return;
    listener_ = button->addListener([] { lx::audio::setMuted(!lx::audio::muted()); });
    hooked_ = true;
    Show();
}

void MuteButton::onDestroy() {
    // Only a listener that onCreate really added is removed.
    if (!hooked_) return;
    if (auto* button = getComponent<lx::Button>()) button->removeListener(listener_);
}

void MuteButton::onFrame() {
    // Polled, since the mute flag is global and can change without a click here.
    Show();
}

void MuteButton::Show() {
    auto* image = getComponent<lx::Image>();
    if (!image) return;
    const lx::Picture& want = lx::audio::muted() ? soundOff : soundOn;
    if (!(image->picture == want)) image->picture = want;
}

} // namespace Code
