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

// The noise generator and its two low-pass stages, shared by every noise note in turn.
struct Noise {
    uint32_t seed = 22222;
    float low = 0, low2 = 0;
};

// One note made a sample at a time: its oscillators and envelope as they stand at sample `i`.
struct NoteRun {
    size_t i = 0, count, fadeOut;
    float phase = 0, phase2 = 0, decayEnv = 1, strike = 1;
    float R, fall, strikeFall, lowPass;
    bool slide;
    Noise noise;

    NoteRun(const Note& n, float rate, Noise from)
        : count(size_t(n.length * rate)), fadeOut(std::min(count, size_t(0.012f * rate))), R(rate),
          // Exponential falls stepped by a factor per sample (a minute of music renders quickly).
          fall(std::exp(-n.decay / rate)), strikeFall(std::exp(-12.0f / rate)),
          // Two gentle low-pass stages at about 900 Hz: a thump or a brush, never a hiss.
          lowPass(1.0f - std::exp(-kTau * 900.0f / rate)),
          slide(n.freqFrom > 0 && n.freqTo > 0 && n.freqFrom != n.freqTo), noise(from) {}

    // The note's sample `i` (i < count), then on to the next.
    float next(const Note& n) {
        float secs = float(i) / R;
        float t = float(i) / float(count);
        // Slides go by pitch, not by Hz, so they sound even.
        float f = slide ? n.freqFrom * std::pow(n.freqTo / n.freqFrom, t) : n.freqFrom;
        if (n.vibrato > 0) f = semitone(f, n.vibrato * std::sin(kTau * 6.0f * secs));
        phase += kTau * f / R;
        if (phase > kTau) phase -= kTau;
        float s = 0;
        switch (n.wave) {
        case Wave::Sine:
            s = std::sin(phase);
            break;
        case Wave::Triangle: { // the shape of asin(sin(phase)), from the phase itself
            float x = phase / kTau;
            s = x < 0.25f ? 4 * x : x < 0.75f ? 2 - 4 * x : 4 * x - 4;
            break;
        }
        case Wave::Soft: // a few odd harmonics: reedy, without the buzz of a real square
            s = (std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5) * 0.8f;
            break;
        case Wave::Bell: { // an inharmonic partial that dies first gives the strike
            phase2 += kTau * f * 2.76f / R;
            if (phase2 > kTau) phase2 -= kTau;
            s = 0.8f * std::sin(phase) + 0.35f * std::sin(phase2) * strike;
            break;
        }
        case Wave::Noise: {
            noise.seed = noise.seed * 1664525u + 1013904223u;
            float white = float(noise.seed >> 8) / float(1 << 24) * 2 - 1;
            noise.low += (white - noise.low) * lowPass;
            noise.low2 += (noise.low - noise.low2) * lowPass;
            s = noise.low2 * 6.0f;
            break;
        }
        }
        float env = std::min(1.0f, secs / n.attack) * decayEnv;
        if (i + fadeOut >= count) env *= float(count - i) / float(fadeOut);
        ++i;
        decayEnv *= fall;
        strike *= strikeFall;
        return s * env * n.volume;
    }
};

// Samples of a buffer of `end` seconds at `rate` (one more than whole samples).
size_t samplesOf(float end, float rate) {
    return size_t(end * rate) + 1;
}

// Notes into a buffer at `rate` samples a second; with `wrap`, samples past the end run on into
// the start (a seamless loop).
std::vector<float> render(const std::vector<Note>& notes, float loopSeconds = 0, int rate = kAudioRate) {
    const bool wrap = loopSeconds > 0;
    const float R = float(rate);
    float end = loopSeconds;
    if (!wrap)
        for (auto& n : notes)
            end = std::max(end, n.start + n.length);
    std::vector<float> out(samplesOf(end, R), 0.0f);
    Noise noise;
    for (auto& n : notes) {
        size_t first = size_t(n.start * R);
        NoteRun run(n, R, noise);
        while (run.i < run.count) {
            size_t at = first + run.i;
            if (at >= out.size()) {
                if (!wrap) break;
                at %= out.size();
            }
            out[at] += run.next(n);
        }
        noise = run.noise;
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

// A small deterministic generator, so every build writes the same tunes.
struct Dice {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int pick(int n) { return int(next() % uint32_t(n)); }
    bool chance(float p) { return float(next() & 0xFFFF) / 65536.0f < p; }
};

struct Chord {
    int root; ///< note number of the root, in the octave from C4
    bool minor;
    int tone(int k) const {
        return root + (k % 3 == 0 ? 0 : k % 3 == 1 ? (minor ? 3 : 4) : 7) + 12 * (k / 3);
    }
};

// Steps of the major scale, for passing notes of a tune.
int scaleStep(int key, int degree) {
    static const int steps[7] = {0, 2, 4, 5, 7, 9, 11};
    int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    return key + steps[((degree % 7) + 7) % 7] + 12 * octave;
}

// A tune over the bar's chord: mostly chord tones, some scale steps between them, some rests;
// `slots` notes of `step` beats each, from the bar's start `t0`.
void tune(std::vector<Note>& notes, Dice& dice, const Chord& c, int key, float t0, float beat, int slots,
          float step, float volume, Wave wave, float decay, float rest) {
    for (int k = 0; k < slots; ++k) {
        if (dice.chance(rest)) continue;
        int m = dice.chance(0.7f) ? c.tone(dice.pick(4)) + 12 : scaleStep(key, dice.pick(9)) + 12;
        float len = step * (dice.chance(0.25f) && k + 1 < slots ? 2.0f : 1.0f);
        notes.push_back(
            {t0 + float(k) * step * beat, len * beat * 1.1f, pitch(m), pitch(m), volume, wave, decay});
        if (len > step) ++k;
    }
}

// The menu: calm, in C, a soft pad and a music-box arpeggio with a bell tune over it; 24 bars
// (about 63 s) before anything comes round again.
struct Song {
    std::vector<Note> notes;
    float loopSeconds = 0;
};

Song menuSong() {
    const float beat = 60.0f / 92.0f;
    const Chord C{60, false}, Am{57, true}, F{53, false}, G{55, false}, Em{52, true}, Dm{50, true};
    const Chord bars[24] = {C, Am, F, G, C, Am, F, G, F, G, Em, Am, Dm, G, C, Am, C, Em, F, G, F, G, C, C};
    const int arps[4][8] = {{0, 1, 2, 1, 0, 2, 1, 2},
                            {0, 2, 1, 2, 3, 2, 1, 2},
                            {2, 1, 0, 1, 2, 3, 4, 3},
                            {0, 1, 2, 3, 2, 1, 0, 1}};
    Dice dice{1234};
    std::vector<Note> notes;
    for (int bar = 0; bar < 24; ++bar) {
        const Chord& c = bars[bar];
        const int section = bar / 4;
        float t0 = float(bar) * 4 * beat;
        for (int k = 0; k < 3; ++k) // pad: the chord held through the bar
            notes.push_back({t0, 4 * beat, pitch(c.tone(k) - 12), pitch(c.tone(k) - 12), 0.024f,
                             Wave::Triangle, 0.5f, 0.25f});
        for (int b : {0, 2})
            notes.push_back({t0 + float(b) * beat, 1.8f * beat, pitch(c.root - 24), pitch(c.root - 24), 0.06f,
                             Wave::Sine, 1.5f, 0.02f});
        const int* arp = arps[section % 4];
        // The first bars only hint at the arpeggio; later ones go up an octave now and then.
        for (int e = 0; e < 8; ++e) {
            if (section == 0 && e % 2 == 1) continue;
            int m = c.tone(arp[e]) + 12 + (section == 4 && e >= 4 ? 12 : 0);
            notes.push_back(
                {t0 + float(e) * beat * 0.5f, beat * 1.4f, pitch(m), pitch(m), 0.034f, Wave::Bell, 3.5f});
        }
        if (bar >= 2) tune(notes, dice, c, 60, t0, beat, 4, 1.0f, 0.05f, Wave::Bell, 2.5f, 0.3f);
    }
    return {std::move(notes), 24 * 4 * beat};
}

// Play: brighter and quicker, in A minor, with a kick, a bass line, plucks, off-beat ticks and a
// reedy lead; a breakdown without the kick in the middle; 32 bars (about 62 s).
Song playSong() {
    const float beat = 60.0f / 124.0f;
    const Chord Am{57, true}, F{53, false}, C{60, false}, G{55, false}, E{52, false}, Dm{50, true},
        Em{52, true};
    const Chord bars[32] = {Am, F, C, G, Am, F,  G, E, F, G, C,  Am, Dm, G, Am, Am,
                            Am, F, C, G, Dm, Am, F, G, F, G, Em, Am, Dm, E, Am, Am};
    const int basses[3][8] = {
        {0, 0, 7, 0, 0, 0, 7, 12}, {0, 12, 0, 7, 0, 12, 7, 5}, {0, 0, 0, 7, 0, 0, 3, 7}};
    const int plucks[3][8] = {{0, 2, 1, 2, 0, 2, 1, 2}, {0, 1, 2, 3, 2, 1, 2, 1}, {2, 0, 1, 0, 2, 0, 3, 0}};
    Dice dice{4321};
    std::vector<Note> notes;
    for (int bar = 0; bar < 32; ++bar) {
        const Chord& c = bars[bar];
        const int section = bar / 4;
        const bool breakdown = section == 4;
        float t0 = float(bar) * 4 * beat;
        for (int b = 0; b < 4; ++b) {
            if (!breakdown && b % 2 == 0)
                notes.push_back({t0 + float(b) * beat, 0.12f, 0, 0, 0.06f, Wave::Noise, 30, 0.001f});
            notes.push_back({t0 + (float(b) + 0.5f) * beat, 0.04f, 0, 0, 0.014f, Wave::Noise, 60, 0.001f});
        }
        if (breakdown) {
            for (int k = 0; k < 3; ++k)
                notes.push_back(
                    {t0, 4 * beat, pitch(c.tone(k)), pitch(c.tone(k)), 0.022f, Wave::Triangle, 0.4f, 0.2f});
        } else {
            const int* line = basses[section % 3];
            for (int e = 0; e < 8; ++e) {
                int m = c.root - 24 + line[e];
                notes.push_back({t0 + float(e) * beat * 0.5f, beat * 0.45f, pitch(m), pitch(m), 0.055f,
                                 Wave::Triangle, 3});
            }
        }
        const int* arp = plucks[(section + 1) % 3];
        for (int e = 0; e < 8; ++e) {
            int m = c.tone(arp[e]);
            notes.push_back(
                {t0 + float(e) * beat * 0.5f, beat * 0.45f, pitch(m), pitch(m), 0.028f, Wave::Soft, 7});
        }
        if (section % 4 != 0)
            tune(notes, dice, c, 60, t0, beat, 8, 0.5f, 0.035f, Wave::Soft, 4, breakdown ? 0.6f : 0.35f);
    }
    return {std::move(notes), 32 * 4 * beat};
}

// The end screen: slow and warm, in F, a pad over a soft bass with a bell tune; 21 bars (63 s).
Song endSong() {
    const float beat = 60.0f / 80.0f;
    const Chord F{53, false}, Dm{50, true}, Bb{58, false}, C{60, false}, Am{57, true}, Gm{55, true};
    const Chord bars[21] = {F, Dm, Bb, C, F, Am, Bb, C, Dm, Am, Bb, F, Gm, C, F, Dm, Bb, C, F, Bb, F};
    Dice dice{777};
    std::vector<Note> notes;
    for (int bar = 0; bar < 21; ++bar) {
        const Chord& c = bars[bar];
        float t0 = float(bar) * 4 * beat;
        for (int k = 0; k < 3; ++k)
            notes.push_back({t0, 4.2f * beat, pitch(c.tone(k) - 12), pitch(c.tone(k) - 12), 0.03f,
                             Wave::Triangle, 0.35f, 0.4f});
        notes.push_back(
            {t0, 3.8f * beat, pitch(c.root - 24), pitch(c.root - 24), 0.07f, Wave::Sine, 0.6f, 0.05f});
        if (bar >= 4)
            for (int q = 0; q < 4; ++q) {
                int m = c.tone((q + bar) % 4) + 12;
                notes.push_back(
                    {t0 + float(q) * beat, beat * 1.5f, pitch(m), pitch(m), 0.022f, Wave::Bell, 3});
            }
        tune(notes, dice, c, 53, t0, beat, 4, 1.0f, 0.05f, Wave::Bell, 1.6f, 0.35f);
    }
    return {std::move(notes), 21 * 4 * beat};
}

float rmsOf(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s)
        sum += double(v) * v;
    return s.empty() ? 0.0f : float(std::sqrt(sum / double(s.size())));
}

// Every track at one loudness, so no screen is quieter than another. The odd peak where notes
// meet is rounded off softly (as the limiter would, but once, here) instead of holding the whole
// track down. Three passes, each scaling by the gain that brings the last one's RMS to kMusicRms.
constexpr int kLevelPasses = 3;
float levelledSample(float v, float gain) {
    const float knee = 0.7f * kMusicPeak, room = kMusicPeak - knee;
    v *= gain;
    float a = std::fabs(v);
    if (a > knee) v = std::copysign(knee + room * std::tanh((a - knee) / room), v);
    return v;
}

std::vector<float> levelled(std::vector<float> s) {
    for (int pass = 0; pass < kLevelPasses; ++pass) {
        float rms = rmsOf(s);
        if (rms <= 0) return s;
        const float gain = kMusicRms / rms;
        for (float& v : s)
            v = levelledSample(v, gain);
    }
    return s;
}

int16_t pcm16(float v) {
    return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

Song songOf(std::string_view name) {
    if (name == "menu") return menuSong();
    if (name == "play") return playSong();
    if (name == "end") return endSong();
    return {};
}
} // namespace

const std::vector<std::string>& cueNames() {
    static const std::vector<std::string> n{"press", "pickup", "slot", "trash", "knockout", "complete",
                                            "rival", "win",    "fail", "star1", "star2",    "star3"};
    return n;
}

const std::vector<std::string>& musicNames() {
    static const std::vector<std::string> n{"menu", "play", "end"};
    return n;
}

namespace {
std::vector<float> cueSamples(std::string_view name) {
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
    // Somebody else's board is full: two low, plain notes falling, nothing like the player's sparkle.
    if (name == "rival")
        return render({{0, 0.22f, pitch(67), pitch(67), 0.18f, Wave::Triangle, 6},
                       {0.2f, 0.4f, pitch(62), pitch(62), 0.18f, Wave::Triangle, 5}});
    return {};
}
} // namespace

std::vector<float> synthesizeCue(std::string_view name) {
    return scaled(cueSamples(name), kCueLevel);
}

std::vector<float> synthesizeMusic(std::string_view name) {
    Song song = songOf(name);
    if (song.notes.empty()) return {};
    return levelled(render(song.notes, song.loopSeconds, kMusicRate));
}

// The track's notes, where each stopped, and the blocks of samples made last.
struct MusicStream::Synth {
    std::vector<Note> notes;
    std::vector<size_t> firsts; ///< each note's first sample
    std::vector<Noise> noiseAt; ///< the noise generator as each note starts
    std::vector<NoteRun> runs;  ///< each note where it last stopped
    size_t size = 0;
    float gains[kLevelPasses] = {};
    int passes = 0;
    std::vector<int16_t> start; ///< the first block, kept: the loop comes back to it
    std::vector<int16_t> blocks[2];
    size_t blockNo[2] = {SIZE_MAX, SIZE_MAX};
    int newer = 0;
    std::vector<float> raw;

    // The loop's samples [b0, b1) before levelling, summed in the notes' order as render() does.
    void mixNotes(size_t b0, size_t b1) {
        raw.assign(b1 - b0, 0.0f);
        for (size_t k = 0; k < notes.size(); ++k) {
            const size_t first = firsts[k], count = runs[k].count;
            // The note covers samples first .. first + count of the endless loop, in stretches
            // that each lie within one pass of it.
            for (size_t i = 0; i < count;) {
                const size_t at = first + i, pass = at / size, from = at - pass * size;
                const size_t stretch = std::min(count - i, size - from);
                const size_t lo = std::max(from, b0), hi = std::min(from + stretch, b1);
                if (lo < hi) {
                    NoteRun& run = runs[k];
                    const size_t want = i + (lo - from);
                    if (run.i > want) run = NoteRun(notes[k], float(kMusicRate), noiseAt[k]);
                    while (run.i < want)
                        run.next(notes[k]);
                    for (size_t p = lo; p < hi; ++p)
                        raw[p - b0] += run.next(notes[k]);
                }
                i += stretch;
            }
        }
    }

    void make(size_t b, std::vector<int16_t>& out) {
        const size_t b0 = b * kBlock, b1 = std::min(size, b0 + kBlock);
        mixNotes(b0, b1);
        out.resize(b1 - b0);
        for (size_t p = 0; p < out.size(); ++p) {
            float v = raw[p];
            for (int pass = 0; pass < passes; ++pass)
                v = levelledSample(v, gains[pass]);
            out[p] = pcm16(v);
        }
    }
};

MusicStream::MusicStream(std::string_view name) : s_(std::make_unique<Synth>()) {
    Synth& s = *s_;
    Song song = songOf(name);
    if (song.notes.empty()) return;
    const float R = float(kMusicRate);
    s.notes = std::move(song.notes);
    s.size = samplesOf(song.loopSeconds, R);
    // The noise generator runs on from note to note in their order, as in render().
    Noise noise;
    for (const Note& n : s.notes) {
        s.firsts.push_back(size_t(n.start * R));
        s.noiseAt.push_back(noise);
        s.runs.emplace_back(n, R, noise);
        if (n.wave == Wave::Noise) {
            NoteRun run(n, R, noise);
            while (run.i < run.count)
                run.next(n);
            noise = run.noise;
        }
    }
    // The levelling gains, from the whole track made once (levelled()'s passes over it); then only
    // the first block is kept.
    s.mixNotes(0, s.size);
    for (int pass = 0; pass < kLevelPasses; ++pass) {
        float rms = rmsOf(s.raw);
        if (rms <= 0) break;
        s.gains[pass] = kMusicRms / rms;
        s.passes = pass + 1;
        for (float& v : s.raw)
            v = levelledSample(v, s.gains[pass]);
    }
    s.raw = std::vector<float>();
    s.raw.reserve(kBlock);
    s.make(0, s.start);
}

MusicStream::~MusicStream() = default;
MusicStream::MusicStream(MusicStream&&) noexcept = default;
MusicStream& MusicStream::operator=(MusicStream&&) noexcept = default;

size_t MusicStream::size() const {
    return s_->size;
}

int16_t MusicStream::at(size_t i) {
    Synth& s = *s_;
    const size_t b = i / kBlock;
    if (b == 0) return s.start[i];
    for (int k : {s.newer, 1 - s.newer})
        if (s.blockNo[k] == b) return s.blocks[k][i - b * kBlock];
    // Two blocks besides the first: the mixer reads across the seam between them.
    const int k = 1 - s.newer;
    s.make(b, s.blocks[k]);
    s.blockNo[k] = b;
    s.newer = k;
    return s.blocks[k][i - b * kBlock];
}

float limit(float x) {
    float a = std::fabs(x);
    if (a <= kLimiterKnee) return x;
    const float room = kLimiterCeiling - kLimiterKnee;
    float bent = kLimiterKnee + room * std::tanh((a - kLimiterKnee) / room);
    return x < 0 ? -bent : bent;
}

void Mixer::play(const std::vector<float>* samples, float gain) {
    if (!samples || samples->empty()) return;
    // Cutting a playing cue short would click; a cue in a crowd of sixteen is not missed.
    if (voices_.size() >= kVoices) return;
    voices_.push_back({samples, 0, gain});
}

Pcm16 toPcm16(const std::vector<float>& samples) {
    Pcm16 out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = pcm16(samples[i]);
    return out;
}

void Mixer::setMusic(MusicStream* samples) {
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
    // Music is kept at a lower rate than the device's and read between its samples.
    const double advance = double(kMusicRate) / double(kAudioRate);
    for (Loop* l : {&music_, &old_}) {
        if (!l->samples || l->samples->empty()) continue;
        const float goal = l == &music_ ? 1.0f : 0.0f;
        MusicStream& s = *l->samples;
        const double size = double(s.size());
        for (int i = 0; i < frames; ++i) {
            l->fade = goal > l->fade ? std::min(goal, l->fade + step) : std::max(goal, l->fade - step);
            size_t at = size_t(l->pos);
            float frac = float(l->pos - double(at));
            float a = float(s.at(at)), b = float(s.at(at + 1 < s.size() ? at + 1 : 0));
            float v = (a + (b - a) * frac) * (1.0f / 32767.0f);
            out[i] += v * l->fade * levelAt(i);
            l->pos += advance;
            if (l->pos >= size) l->pos -= size;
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
        tracks_.emplace(n, MusicStream(n));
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
    MusicStream* samples = nullptr;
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
