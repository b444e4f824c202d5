#pragma once
// Sound cues and background music by name through a replaceable backend; silent until a real
// backend is installed. Volume and mute live here so every backend and the game's controls agree.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lx {

/// Plays named sound cues and music loops.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    /// Plays the cue once at `gain` (0..1) of the master volume; unknown cues are the backend's to report.
    virtual void play(std::string_view cue, float gain) = 0;
    /// Loops a music track from its start; "" stops the music. The same track again keeps playing.
    virtual void music(std::string_view track) { (void)track; }
};

/// Keeps the names of played cues and the music asked for (tests).
class RecordingAudio : public AudioBackend {
  public:
    void play(std::string_view cue, float gain) override {
        played.emplace_back(cue);
        gains.push_back(gain);
    }
    void music(std::string_view track) override { tracks.emplace_back(track); }
    std::vector<std::string> played;
    std::vector<float> gains;
    std::vector<std::string> tracks;
};

namespace audio {
/// Plays a sound cue on the installed backend, at `gain` of the master volume.
void play(std::string_view cue, float gain = 1.0f);
/// Starts (or keeps) a music loop; "" stops it.
void music(std::string_view track);
/// The music track last asked for ("" for none).
const std::string& currentMusic();
/// Silences cues and music while on.
void setMuted(bool muted);
bool muted();
/// Level of the music under the master volume, clamped to 0..1: 1 in play, lower while the game
/// is paused (the cues keep the master volume).
void setMusicLevel(float level);
float musicLevel();
/// Master volume, clamped to 0..1.
void setVolume(float volume);
float volume();
/// Largest settings file read; anything bigger is not ours.
inline constexpr std::uintmax_t kSettingsLimit = 4096;
/// Takes volume and mute from a settings file ({"volume": 0..1, "muted": bool}). A missing file
/// changes nothing; a damaged or oversized one changes nothing and returns false.
bool loadSettings(const std::filesystem::path& file);
/// Writes a volume and a mute state (through a temporary file, so a crash never leaves half a file).
bool saveSettings(const std::filesystem::path& file, float volume, bool muted);
/// Installs a backend; nullptr goes back to the silent one.
void setBackend(std::shared_ptr<AudioBackend> backend);
AudioBackend& backend();
} // namespace audio

} // namespace lx
