#pragma once
// Sound cues by name through a replaceable backend; silent until a real backend is installed.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lx {

/// Plays named sound cues.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    /// Plays the cue once; unknown cues are the backend's to report.
    virtual void play(std::string_view cue) = 0;
};

/// Keeps the names of played cues (tests).
class RecordingAudio : public AudioBackend {
  public:
    void play(std::string_view cue) override { played.emplace_back(cue); }
    std::vector<std::string> played;
};

namespace audio {
/// Plays a sound cue on the installed backend.
void play(std::string_view cue);
/// Installs a backend; nullptr goes back to the silent one.
void setBackend(std::shared_ptr<AudioBackend> backend);
AudioBackend& backend();
} // namespace audio

} // namespace lx
