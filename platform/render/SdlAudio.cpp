#include "platform/render/SdlAudio.h"

#include "platform/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lx::render {

namespace {
constexpr float kTau = 6.28318530718f;

enum class Wave { Sine, Triangle, Soft, Bell, Noise };

struct Note {
    float start;    ///< seconds
    float length;   ///< seconds until the tail is cut (with a short fade)
    float freqFrom; ///< Hz at the start
    float freqTo;   ///< Hz at the end (a slide when different)
    float volume;   ///< peak of the note
    Wave wave = Wave::Sine;
    float decay = 4; ///< exponential fall per second of the envelope after the attack
    float attack = 0.004f;
    float vibrato = 0; ///< depth in semitone fractions, at 6 Hz
};

float semitone(float base, float steps) {
    return base * std::pow(2.0f, steps / 12.0f);
}

// Notes into a buffer; with `wrap`, samples past the end run on into the start (a seamless loop).
std::vector<float> render(const std::vector<Note>& notes, float loopSeconds = 0) {
    const bool wrap = loopSeconds > 0;
    float end = loopSeconds;
    if (!wrap)
        for (auto& n : notes)
            end = std::max(end, n.start + n.length);
    std::vector<float> out(size_t(end * kAudioRate) + 1, 0.0f);
    uint32_t noise = 22222;
    float low = 0, low2 = 0;
    for (auto& n : notes) {
        size_t first = size_t(n.start * kAudioRate), count = size_t(n.length * kAudioRate);
        size_t fadeOut = std::min(count, size_t(0.012f * kAudioRate));
        float phase = 0, phase2 = 0;
        for (size_t i = 0; i < count; ++i) {
            size_t at = first + i;
            if (at >= out.size()) {
                if (!wrap) break;
                at %= out.size();
            }
            float secs = float(i) / kAudioRate;
            float t = float(i) / float(count);
            // Slides go by pitch, not by Hz, so they sound even.
            float f =
                n.freqFrom > 0 && n.freqTo > 0 ? n.freqFrom * std::pow(n.freqTo / n.freqFrom, t) : n.freqFrom;
            if (n.vibrato > 0) f = semitone(f, n.vibrato * std::sin(kTau * 6.0f * secs));
            phase += kTau * f / kAudioRate;
            if (phase > kTau) phase -= kTau;
            float s = 0;
            switch (n.wave) {
            case Wave::Sine:
                s = std::sin(phase);
                break;
            case Wave::Triangle:
                s = 2.0f / 3.14159265f * std::asin(std::sin(phase));
                break;
            case Wave::Soft: // a few odd harmonics: reedy, without the buzz of a real square
                s = (std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5) * 0.8f;
                break;
            case Wave::Bell: { // an inharmonic partial that dies first gives the strike
                phase2 += kTau * f * 2.76f / kAudioRate;
                if (phase2 > kTau) phase2 -= kTau;
                s = 0.8f * std::sin(phase) + 0.35f * std::sin(phase2) * std::exp(-12.0f * secs);
                break;
            }
            case Wave::Noise: {
                noise = noise * 1664525u + 1013904223u;
                float white = float(noise >> 8) / float(1 << 24) * 2 - 1;
                // Two gentle low-pass stages: a thump or a brush, never a hiss.
                low += (white - low) * 0.12f;
                low2 += (low - low2) * 0.12f;
                s = low2 * 6.0f;
                break;
            }
            }
            float env = std::min(1.0f, secs / n.attack) * std::exp(-n.decay * secs);
            if (i + fadeOut >= count) env *= float(count - i) / float(fadeOut);
            out[at] += s * env * n.volume;
        }
    }
    return out;
}

std::vector<float> scaled(std::vector<float> s, float k) {
    for (float& v : s)
        v *= k;
    return s;
}

// Equal-tempered pitch of a note number, 69 being the A at 440 Hz.
float pitch(int midi) {
    return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f);
}

// The menu: a slow I-vi-IV-V with a soft pad and a music-box arpeggio.
std::vector<float> menuLoop() {
    const float beat = 60.0f / 96.0f;
    const int roots[4] = {60, 57, 53, 55}; // C, A minor, F, G
    const int shapes[4][3] = {{0, 4, 7}, {0, 3, 7}, {0, 4, 7}, {0, 4, 7}};
    std::vector<Note> notes;
    for (int bar = 0; bar < 4; ++bar) {
        float t0 = float(bar) * 4 * beat;
        for (int k = 0; k < 3; ++k) // pad: the chord held through the bar
            notes.push_back({t0, 4 * beat, pitch(roots[bar] + shapes[bar][k] - 12),
                             pitch(roots[bar] + shapes[bar][k] - 12), 0.022f, Wave::Triangle, 0.5f, 0.25f});
        const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e) {
            int m = roots[bar] + shapes[bar][order[e]] + 12;
            notes.push_back(
                {t0 + float(e) * beat * 0.5f, beat * 1.4f, pitch(m), pitch(m), 0.035f, Wave::Bell, 3.5f});
        }
    }
    return scaled(render(notes, 16 * beat), 1.3f);
}

// Play: a brighter, quicker loop with a bass line, plucks and a light tick on the off-beats.
std::vector<float> playLoop() {
    const float beat = 60.0f / 124.0f;
    const int roots[4] = {57, 53, 60, 55}; // A minor, F, C, G
    const int shapes[4][3] = {{0, 3, 7}, {0, 4, 7}, {0, 4, 7}, {0, 4, 7}};
    std::vector<Note> notes;
    for (int bar = 0; bar < 4; ++bar) {
        float t0 = float(bar) * 4 * beat;
        for (int b = 0; b < 4; ++b) {
            int m = roots[bar] - 24 + (b == 2 ? 7 : 0);
            notes.push_back(
                {t0 + float(b) * beat, beat * 0.9f, pitch(m), pitch(m), 0.05f, Wave::Triangle, 3});
            notes.push_back({t0 + (float(b) + 0.5f) * beat, 0.04f, 0, 0, 0.012f, Wave::Noise, 60, 0.001f});
        }
        const int order[8] = {0, 2, 1, 2, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e) {
            int m = roots[bar] + shapes[bar][order[e]];
            notes.push_back(
                {t0 + float(e) * beat * 0.5f, beat * 0.45f, pitch(m), pitch(m), 0.03f, Wave::Soft, 7});
        }
    }
    return scaled(render(notes, 16 * beat), 1.4f);
}
} // namespace

const std::vector<std::string>& cueNames() {
    static const std::vector<std::string> n{"press", "pickup", "slot",  "trash", "knockout", "complete",
                                            "win",   "fail",   "star1", "star2", "star3"};
    return n;
}

const std::vector<std::string>& musicNames() {
    static const std::vector<std::string> n{"menu", "play"};
    return n;
}

std::vector<float> synthesizeCue(std::string_view name) {
    const float C5 = pitch(72), E5 = pitch(76), G5 = pitch(79), C6 = pitch(84), E6 = pitch(88),
                G6 = pitch(91), C7 = pitch(96);
    // A short tick, like a soft key.
    if (name == "press") return render({{0, 0.06f, 1400, 900, 0.2f, Wave::Triangle, 40, 0.002f}});
    // A bubbly pop upwards.
    if (name == "pickup")
        return render({{0, 0.09f, 420, 820, 0.28f, Wave::Sine, 18, 0.003f},
                       {0.035f, 0.07f, 1250, 1250, 0.08f, Wave::Sine, 30, 0.003f}});
    // Two bright bell notes: a fifth up.
    if (name == "slot")
        return render({{0, 0.3f, C6, C6, 0.2f, Wave::Bell, 9}, {0.07f, 0.35f, G6, G6, 0.22f, Wave::Bell, 8}});
    // A dull, low thud: the letter did not fit.
    if (name == "trash")
        return render({{0, 0.16f, 190, 110, 0.26f, Wave::Triangle, 14, 0.002f},
                       {0, 0.05f, 0, 0, 0.08f, Wave::Noise, 50, 0.001f}});
    // A bump and a wobbly fall.
    if (name == "knockout")
        return render({{0, 0.08f, 0, 0, 0.18f, Wave::Noise, 35, 0.001f},
                       {0, 0.42f, 520, 150, 0.3f, Wave::Triangle, 4, 0.003f, 0.6f}});
    // A quick rising sparkle: the board is full.
    if (name == "complete")
        return scaled(render({{0, 0.25f, C5, C5, 0.14f, Wave::Bell, 8},
                              {0.06f, 0.25f, E5, E5, 0.14f, Wave::Bell, 8},
                              {0.12f, 0.25f, G5, G5, 0.14f, Wave::Bell, 8},
                              {0.18f, 0.5f, C6, C6, 0.18f, Wave::Bell, 5}}),
                      1.3f);
    // A short fanfare ending on a held chord.
    if (name == "win")
        return scaled(render({{0, 0.16f, C5, C5, 0.16f, Wave::Soft, 6},
                              {0.15f, 0.16f, E5, E5, 0.16f, Wave::Soft, 6},
                              {0.3f, 0.16f, G5, G5, 0.16f, Wave::Soft, 6},
                              {0.45f, 0.9f, C6, C6, 0.15f, Wave::Soft, 2.2f, 0.01f, 0.08f},
                              {0.45f, 0.9f, G5, G5, 0.09f, Wave::Soft, 2.2f, 0.01f},
                              {0.45f, 0.9f, E5, E5, 0.08f, Wave::Soft, 2.2f, 0.01f}}),
                      1.5f);
    // Falling steps and a sagging last note.
    if (name == "fail")
        return scaled(
            render({{0, 0.3f, pitch(67), pitch(67), 0.2f, Wave::Triangle, 3},
                    {0.3f, 0.3f, pitch(66), pitch(66), 0.2f, Wave::Triangle, 3},
                    {0.6f, 0.3f, pitch(65), pitch(65), 0.2f, Wave::Triangle, 3},
                    {0.9f, 0.75f, pitch(64), pitch(62), 0.22f, Wave::Triangle, 2.5f, 0.004f, 0.25f}}),
            1.4f);
    // Each star rings higher than the one before.
    auto star = [](float f) {
        return render(
            {{0, 0.45f, f, f, 0.22f, Wave::Bell, 6}, {0.05f, 0.35f, f * 2, f * 2, 0.08f, Wave::Bell, 9}});
    };
    if (name == "star1") return star(E6);
    if (name == "star2") return star(G6);
    if (name == "star3") return star(C7);
    return {};
}

std::vector<float> synthesizeMusic(std::string_view name) {
    if (name == "menu") return menuLoop();
    if (name == "play") return playLoop();
    return {};
}

float limit(float x) {
    float a = std::fabs(x);
    if (a <= kLimiterKnee) return x;
    float bent =
        kLimiterKnee + (1 - kLimiterKnee) * 0.98f * std::tanh((a - kLimiterKnee) / (1 - kLimiterKnee));
    return x < 0 ? -bent : bent;
}

void Mixer::play(const std::vector<float>* samples, float gain) {
    if (!samples || samples->empty()) return;
    // Cutting a playing cue short would click; a cue in a crowd of sixteen is not missed.
    if (voices_.size() >= kVoices) return;
    voices_.push_back({samples, 0, gain});
}

void Mixer::setMusic(const std::vector<float>* samples) {
    if (samples == music_.samples) return;
    old_ = music_;
    music_ = {samples, 0, 0};
}

void Mixer::mix(float* out, int frames, float volume, bool muted, float musicLevel) {
    std::fill(out, out + frames, 0.0f);
    if (muted) {
        voices_.clear();
        return;
    }
    for (auto& v : voices_) {
        const auto& s = *v.samples;
        for (int i = 0; i < frames && v.pos < s.size(); ++i)
            out[i] += s[v.pos++] * v.gain;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.pos >= v.samples->size(); });
    // Loops fade in and out over a fifth of a second, so a change of track never clicks.
    const float step = 1.0f / (0.2f * kAudioRate);
    // The music's level glides as the fades do, from where the last buffer left it.
    const float levelFrom = musicLevel_;
    auto levelAt = [&](int i) {
        float moved = step * float(i + 1);
        return musicLevel > levelFrom ? std::min(musicLevel, levelFrom + moved)
                                      : std::max(musicLevel, levelFrom - moved);
    };
    for (Loop* l : {&music_, &old_}) {
        if (!l->samples || l->samples->empty()) continue;
        const float goal = l == &music_ ? 1.0f : 0.0f;
        const auto& s = *l->samples;
        for (int i = 0; i < frames; ++i) {
            l->fade = goal > l->fade ? std::min(goal, l->fade + step) : std::max(goal, l->fade - step);
            out[i] += s[l->pos] * l->fade * levelAt(i);
            if (++l->pos >= s.size()) l->pos = 0;
        }
    }
    musicLevel_ = frames > 0 ? levelAt(frames - 1) : levelFrom;
    if (old_.fade <= 0) old_ = {};
    for (int i = 0; i < frames; ++i)
        out[i] = limit(out[i] * volume);
}

SdlAudio::SdlAudio() {
    for (auto& n : cueNames())
        cues_[n] = synthesizeCue(n);
    for (auto& n : musicNames())
        tracks_[n] = synthesizeMusic(n);
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::warning(std::string("no sound (the game plays on silently): ") + SDL_GetError());
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        log::warning(std::string("no sound (the game plays on silently): ") + SDL_GetError());
        return;
    }
    if (const auto& t = audio::currentMusic(); !t.empty()) music(t);
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
}

void SdlAudio::report(std::string_view name) {
    if (reported_.emplace(name).second) log::warning("unknown sound \"" + std::string(name) + "\"");
}

void SdlAudio::play(std::string_view cue, float gain) {
    auto it = cues_.find(cue);
    if (it == cues_.end()) return report(cue);
    if (!device_ || audio::muted()) return;
    SDL_LockAudioDevice(device_);
    mixer_.play(&it->second, gain);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::music(std::string_view track) {
    const std::vector<float>* samples = nullptr;
    if (!track.empty()) {
        auto it = tracks_.find(track);
        if (it == tracks_.end()) return report(track);
        samples = &it->second;
    }
    if (!device_) return;
    SDL_LockAudioDevice(device_);
    mixer_.setMusic(samples);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::callback(void* self, unsigned char* stream, int len) {
    static_cast<SdlAudio*>(self)->mixer_.mix(reinterpret_cast<float*>(stream), len / int(sizeof(float)),
                                             audio::volume(), audio::muted(), audio::musicLevel());
}

} // namespace lx::render
