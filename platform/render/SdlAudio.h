#pragma once
// Sound cues and music loops synthesized in code, mixed and played through an SDL audio device.
#include "platform/services/Audio.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lx::render {

/// Sample rate of the device and the synthesized cues, per second.
inline constexpr int kAudioRate = 44100;
/// Sample rate the music is made at (the mixer reads between its samples).
inline constexpr int kMusicRate = 22050;
/// Loudness every music track is brought to (RMS of the samples) unless its peak would pass
/// kMusicPeak first: about -19 dBFS out of the device at the default volume.
inline constexpr float kMusicRms = 0.14f;
inline constexpr float kMusicPeak = 0.6f;
/// Gain of every cue as synthesized, so the player's own cues stand out over the music.
inline constexpr float kCueLevel = 2.0f;

/// Mono float samples of a named cue, empty for an unknown name.
std::vector<float> synthesizeCue(std::string_view name);
/// Names of every synthesized cue.
const std::vector<std::string>& cueNames();
/// Mono float samples at kMusicRate of one pass of a music loop (its end runs on into its start),
/// empty for an unknown name. Each track lasts over a minute before it comes round again.
std::vector<float> synthesizeMusic(std::string_view name);
/// Names of every music loop.
const std::vector<std::string>& musicNames();

/// Music as the mixer plays it: 16-bit samples, as clean as the device's own output.
using Pcm16 = std::vector<int16_t>;
/// Samples in -1..1 to 16 bits (clipped at full scale).
Pcm16 toPcm16(const std::vector<float>& samples);

/// A music loop made as it plays: sample i is toPcm16(synthesizeMusic(name))[i], made a block
/// at a time as the mixer reaches it, so a track holds a few blocks rather than a minute of
/// samples. Empty for an unknown name. Reading it is not thread-safe (the mixer's thread alone).
class MusicStream {
  public:
    static constexpr size_t kBlock = 4096;
    explicit MusicStream(std::string_view name);
    ~MusicStream();
    MusicStream(MusicStream&&) noexcept;
    MusicStream& operator=(MusicStream&&) noexcept;
    size_t size() const;
    bool empty() const { return size() == 0; }
    /// Sample `i` (below size()); cheap reading forwards and at the start, where the loop returns.
    int16_t at(size_t i);

  private:
    struct Synth;
    std::unique_ptr<Synth> s_;
};

/// Level above which the mixer's limiter starts to bend the sum, and the level it never reaches
/// (-1.1 dBFS, so a peak never comes near full scale).
inline constexpr float kLimiterKnee = 0.5f;
inline constexpr float kLimiterCeiling = 0.88f;

/// Adds playing cues and a music loop into one mono stream.
class Mixer {
  public:
    /// At most this many cues sound at once; more are dropped.
    static constexpr size_t kVoices = 16;
    /// Starts a cue; `samples` must outlive its playing.
    void play(const std::vector<float>* samples, float gain);
    /// Loops `samples` (nullptr: silence), fading the previous loop out.
    void setMusic(MusicStream* samples);
    /// Writes `frames` samples; muted, it writes silence and drops the cues. The music plays at
    /// `musicLevel` of the volume, gliding there over a fifth of a second.
    void mix(float* out, int frames, float volume, bool muted, float musicLevel = 1.0f);
    size_t voices() const { return voices_.size(); }

  private:
    struct Voice {
        const std::vector<float>* samples;
        size_t pos;
        float gain;
    };
    struct Loop {
        MusicStream* samples = nullptr;
        double pos = 0; ///< in samples of the loop, between them too
        float fade = 0; ///< 0..1, towards 1 for the current loop, towards 0 for the old one
    };
    std::vector<Voice> voices_;
    Loop music_, old_;
    float musicLevel_ = 1;
};

/// The soft limiter: the identity up to the knee, then bending towards (never reaching) the ceiling.
float limit(float x);

class SdlAudio : public AudioBackend {
  public:
    /// Opens the default output device; without one the backend stays silent after one warning.
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play(std::string_view cue, float gain) override;
    void music(std::string_view track) override;
    /// Whether a device is open.
    bool open() const { return device_ != 0; }

  private:
    static void callback(void* self, unsigned char* stream, int len);
    void report(std::string_view name);
    std::map<std::string, std::vector<float>, std::less<>> cues_;
    std::map<std::string, MusicStream, std::less<>> tracks_;
    std::set<std::string, std::less<>> reported_;
    Mixer mixer_;
    unsigned device_ = 0;
};

} // namespace lx::render
