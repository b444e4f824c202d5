/*
 * Forwards cues and music names to one installed backend and keeps the shared sound state: volume,
 * mute, music level and current track. Volume, mute and level are just stored in atomics for a
 * backend to read, and changing them does not call it. The track name is remembered so that
 * setBackend can start it on a new backend. Settings pass between a small JSON file and this
 * state.
 */
#include "platform/services/Audio.h"

#include "platform/content/FileRead.h"
#include "platform/services/FileWrite.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>

#include <nlohmann/json.hpp>

namespace lx {

namespace {
class NullAudio : public AudioBackend {
  public:
    void play(std::string_view, float) override {}
};
// A local static is built on first use, so calls made during static initialisation find a backend.
// The pointer is never null, because setBackend swaps null for a NullAudio.
std::shared_ptr<AudioBackend>& installed() {
    static std::shared_ptr<AudioBackend> b = std::make_shared<NullAudio>();
    return b;
}
// Read by the mixing thread of a device backend.
std::atomic<bool> gMuted{false};
std::atomic<float> gVolume{0.8f};
std::atomic<float> gMusicLevel{1.0f};
std::string& track() {
    static std::string t;
    return t;
}
} // namespace

namespace audio {
void play(std::string_view cue, float gain) {
    // std::clamp would let NaN through, so non-finite gains become 0 first; infinity is therefore
    // silent, not full gain. Mute and volume are not applied here.
    installed()->play(cue, std::clamp(std::isfinite(gain) ? gain : 0.0f, 0.0f, 1.0f));
}
void music(std::string_view name) {
    // A repeated name stops here and does not reach the backend, so a loop is not restarted. The
    // same goes for "" when nothing is playing.
    if (name == track()) return;
    track() = std::string(name);
    installed()->music(name);
}
const std::string& currentMusic() {
    return track();
}
void setMuted(bool muted) {
    gMuted = muted;
}
bool muted() {
    return gMuted;
}
void setMusicLevel(float level) {
    gMusicLevel = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 1.0f;
}
float musicLevel() {
    return gMusicLevel;
}
void setVolume(float v) {
    // A non-finite value falls back to 0.8, the starting volume.
    gVolume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.8f;
}
float volume() {
    return gVolume;
}
bool loadSettings(const std::filesystem::path& file) {
    // Only a small regular file: a FIFO or a device in its place must not hold up the start.
    FileRead in = readFileLimited(file, kSettingsLimit);
    if (in.status == ReadStatus::Missing) return true;
    if (!in.ok()) return false;
    const std::string& text = in.data;
    // With exceptions turned off, a syntax error gives a discarded value, tested on the next line.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    auto v = j.find("volume");
    auto m = j.find("muted");
    // Both types are checked before either value is applied: {"volume": 0.5, "muted": 1} is
    // refused and the volume stays as it was. An absent key is fine.
    if ((v != j.end() && !v->is_number()) || (m != j.end() && !m->is_boolean())) return false;
    if (v != j.end()) setVolume(v->get<float>());
    if (m != j.end()) setMuted(m->get<bool>());
    return true;
}

// Writes the values passed in, not the current state.
bool saveSettings(const std::filesystem::path& file, float volume, bool muted) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Whole percent: the file reads 0.7, not 0.699999988.
    std::string text =
        nlohmann::json{{"volume", std::round(double(std::clamp(volume, 0.0f, 1.0f)) * 100) / 100},
                       {"muted", muted}}
            .dump() +
        "\n";
    std::string why;
    return disk::replaceFile(file, text, kSettingsLimit, why);
}

void setBackend(std::shared_ptr<AudioBackend> backend) {
    installed() = backend ? std::move(backend) : std::make_shared<NullAudio>();
    // A new backend picks up the music already asked for.
    if (!track().empty()) installed()->music(track());
}
// The reference can dangle after the next setBackend unless someone else shares ownership of the
// backend.
AudioBackend& backend() {
    return *installed();
}
} // namespace audio

} // namespace lx
