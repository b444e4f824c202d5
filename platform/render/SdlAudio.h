#pragma once
// Sound cues synthesized in code, played through an SDL audio device.
#include "platform/services/Audio.h"

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lx::render {

/// Sample rate of the synthesized cues, per second.
inline constexpr int kAudioRate = 44100;

/// Mono float samples of a named cue ("spawn", "pickup", "correct", "wrong", "knockout", "win", "fail"),
/// empty for an unknown name.
std::vector<float> synthesizeCue(std::string_view name);
/// Names of every synthesized cue.
const std::vector<std::string>& cueNames();

class SdlAudio : public AudioBackend {
  public:
    /// Opens the default output device; without one the backend stays silent.
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play(std::string_view cue) override;
    /// Silences every cue (and those already playing) while on.
    void setMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }
    /// Whether a device is open.
    bool open() const { return device_ != 0; }

  private:
    static void callback(void* self, unsigned char* stream, int len);
    void mix(float* out, int frames);
    struct Voice {
        const std::vector<float>* samples;
        size_t pos;
    };
    std::map<std::string, std::vector<float>, std::less<>> cues_;
    std::set<std::string, std::less<>> reported_;
    std::vector<Voice> voices_;
    std::atomic<bool> muted_{false};
    unsigned device_ = 0;
};

} // namespace lx::render
