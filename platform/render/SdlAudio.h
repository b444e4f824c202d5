#pragma once
// Sound cues and music loops synthesized in code, mixed and played through an SDL audio device.
#include "platform/services/Audio.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace lx::render {

/// Sample rate of the synthesized sounds, per second.
inline constexpr int kAudioRate = 44100;

/// Mono float samples of a named cue, empty for an unknown name.
std::vector<float> synthesizeCue(std::string_view name);
/// Names of every synthesized cue.
const std::vector<std::string>& cueNames();
/// Mono float samples of one pass of a music loop (its end runs on into its start), empty for an
/// unknown name.
std::vector<float> synthesizeMusic(std::string_view name);
/// Names of every music loop.
const std::vector<std::string>& musicNames();

/// Level above which the mixer's limiter starts to bend the sum; it never reaches full scale.
inline constexpr float kLimiterKnee = 0.7f;

/// Adds playing cues and a music loop into one mono stream.
class Mixer {
  public:
    /// At most this many cues sound at once; more are dropped.
    static constexpr size_t kVoices = 16;
    /// Starts a cue; `samples` must outlive its playing.
    void play(const std::vector<float>* samples, float gain);
    /// Loops `samples` (nullptr: silence), fading the previous loop out.
    void setMusic(const std::vector<float>* samples);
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
        const std::vector<float>* samples = nullptr;
        size_t pos = 0;
        float fade = 0; ///< 0..1, towards 1 for the current loop, towards 0 for the old one
    };
    std::vector<Voice> voices_;
    Loop music_, old_;
    float musicLevel_ = 1;
};

/// The soft limiter: the identity up to the knee, then bending towards (never reaching) full scale.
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
    std::map<std::string, std::vector<float>, std::less<>> cues_, tracks_;
    std::set<std::string, std::less<>> reported_;
    Mixer mixer_;
    unsigned device_ = 0;
};

} // namespace lx::render
