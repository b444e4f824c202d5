#include "platform/render/SdlAudio.h"

#include "platform/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace lx::render {

namespace {
constexpr float kTau = 6.28318530718f;

struct Note {
    float start, length, freqFrom, freqTo, volume;
    int wave; // 0 sine, 1 square, 2 noise
};

std::vector<float> render(const std::vector<Note>& notes) {
    float end = 0;
    for (auto& n : notes)
        end = std::max(end, n.start + n.length);
    std::vector<float> out(size_t(end * kAudioRate) + 1, 0.0f);
    uint32_t noise = 22222;
    for (auto& n : notes) {
        size_t first = size_t(n.start * kAudioRate), count = size_t(n.length * kAudioRate);
        float phase = 0;
        for (size_t i = 0; i < count && first + i < out.size(); ++i) {
            float t = float(i) / float(count);
            float f = n.freqFrom + (n.freqTo - n.freqFrom) * t;
            phase += kTau * f / kAudioRate;
            float s = n.wave == 0 ? std::sin(phase) : n.wave == 1 ? (std::sin(phase) > 0 ? 0.6f : -0.6f) : 0;
            if (n.wave == 2) {
                noise = noise * 1664525u + 1013904223u;
                s = float(noise >> 8) / float(1 << 24) * 2 - 1;
            }
            // Quick attack, exponential tail: no clicks at either end.
            float env = std::min(1.0f, float(i) / (0.004f * kAudioRate)) * std::exp(-4.0f * t) * (1 - t);
            out[first + i] += s * env * n.volume;
        }
    }
    return out;
}
} // namespace

const std::vector<std::string>& cueNames() {
    static const std::vector<std::string> n{"spawn", "pickup", "correct", "wrong", "knockout", "win", "fail"};
    return n;
}

std::vector<float> synthesizeCue(std::string_view name) {
    const float C5 = 523.25f, E5 = 659.25f, G5 = 783.99f, C6 = 1046.5f, G4 = 392.0f, Eb4 = 311.13f,
                C4 = 261.63f;
    if (name == "spawn") return render({{0, 0.09f, 280, 900, 0.35f, 0}});
    if (name == "pickup") return render({{0, 0.07f, 660, 660, 0.3f, 0}, {0.06f, 0.1f, 990, 990, 0.3f, 0}});
    if (name == "correct")
        return render(
            {{0, 0.12f, C5, C5, 0.3f, 0}, {0.08f, 0.12f, E5, E5, 0.3f, 0}, {0.16f, 0.2f, G5, G5, 0.3f, 0}});
    if (name == "wrong") return render({{0, 0.22f, 190, 120, 0.25f, 1}});
    if (name == "knockout") return render({{0, 0.18f, 0, 0, 0.25f, 2}, {0, 0.3f, 160, 50, 0.45f, 0}});
    if (name == "win")
        return render({{0, 0.18f, C5, C5, 0.3f, 0},
                       {0.14f, 0.18f, E5, E5, 0.3f, 0},
                       {0.28f, 0.18f, G5, G5, 0.3f, 0},
                       {0.42f, 0.5f, C6, C6, 0.3f, 0}});
    if (name == "fail")
        return render({{0, 0.22f, G4, G4, 0.3f, 1},
                       {0.2f, 0.22f, Eb4, Eb4, 0.3f, 1},
                       {0.4f, 0.5f, C4, C4 * 0.97f, 0.3f, 1}});
    return {};
}

SdlAudio::SdlAudio() {
    for (auto& n : cueNames())
        cues_[n] = synthesizeCue(n);
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::info(std::string("no sound: ") + SDL_GetError());
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        log::info(std::string("no sound: ") + SDL_GetError());
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
}

void SdlAudio::play(std::string_view cue) {
    auto it = cues_.find(cue);
    if (it == cues_.end()) {
        if (reported_.emplace(cue).second) log::warning("unknown sound cue \"" + std::string(cue) + "\"");
        return;
    }
    if (!device_ || muted_) return;
    SDL_LockAudioDevice(device_);
    if (voices_.size() < 16) voices_.push_back({&it->second, 0});
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::callback(void* self, unsigned char* stream, int len) {
    static_cast<SdlAudio*>(self)->mix(reinterpret_cast<float*>(stream), len / int(sizeof(float)));
}

void SdlAudio::mix(float* out, int frames) {
    std::fill(out, out + frames, 0.0f);
    if (muted_) {
        voices_.clear();
        return;
    }
    for (auto& v : voices_) {
        const auto& s = *v.samples;
        for (int i = 0; i < frames && v.pos < s.size(); ++i)
            out[i] += s[v.pos++];
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) { return v.pos >= v.samples->size(); }),
                  voices_.end());
    for (int i = 0; i < frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace lx::render
