#include "platform/services/Audio.h"

namespace lx {

namespace {
class NullAudio : public AudioBackend {
  public:
    void play(std::string_view) override {}
};
std::shared_ptr<AudioBackend>& installed() {
    static std::shared_ptr<AudioBackend> b = std::make_shared<NullAudio>();
    return b;
}
} // namespace

namespace audio {
void play(std::string_view cue) {
    installed()->play(cue);
}
void setBackend(std::shared_ptr<AudioBackend> backend) {
    installed() = backend ? std::move(backend) : std::make_shared<NullAudio>();
}
AudioBackend& backend() {
    return *installed();
}
} // namespace audio

} // namespace lx
