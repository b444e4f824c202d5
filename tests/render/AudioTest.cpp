#include "tests/support/TestWorld.h"

#include "platform/render/SdlAudio.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

using namespace lx;

namespace {

float peakOf(const std::vector<float>& s) {
    float peak = 0;
    for (float v : s)
        peak = std::max(peak, std::abs(v));
    return peak;
}

// Mixes `frames` samples in device-sized blocks, as the audio thread does.
std::vector<float> run(render::Mixer& m, size_t frames, float volume = 1) {
    std::vector<float> out(frames);
    for (size_t at = 0; at < frames; at += 1024)
        m.mix(out.data() + at, int(std::min<size_t>(1024, frames - at)), volume, false);
    return out;
}

} // namespace

TEST(Synth, EveryCueIsAShortAudibleSoundThatStartsAndEndsQuietly) {
    for (const auto& name : render::cueNames()) {
        auto s = render::synthesizeCue(name);
        ASSERT_FALSE(s.empty()) << name;
        float seconds = float(s.size()) / float(render::kAudioRate);
        EXPECT_GT(seconds, 0.05f) << name;
        EXPECT_LT(seconds, 1.8f) << name;
        EXPECT_GT(peakOf(s), 0.1f) << name;
        EXPECT_LT(std::abs(s.front()), 0.05f) << name << " starts without a click";
        EXPECT_LT(std::abs(s.back()), 0.01f) << name << " ends without a click";
    }
    EXPECT_TRUE(render::synthesizeCue("no such cue").empty());
}

// Shortest shift, in seconds of music, after which the track repeats itself exactly (within
// `within` seconds; 0 when it does not). Checked on samples spread over the whole track.
double repeatsAfter(const std::vector<float>& s, double within) {
    // Every shift to the sample; most differ at the first few points looked at.
    const size_t maxLag = size_t(within * render::kMusicRate);
    for (size_t lag = render::kMusicRate / 20; lag < maxLag && lag < s.size(); ++lag) {
        bool same = true;
        for (size_t t = 0; t < s.size() && same; t += 613)
            same = std::abs(s[t] - s[(t + lag) % s.size()]) < 1e-4f;
        if (same) return double(lag) / render::kMusicRate;
    }
    return 0;
}

float rmsOf(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s)
        sum += double(v) * v;
    return s.empty() ? 0.0f : float(std::sqrt(sum / double(s.size())));
}

TEST(Synth, MusicTracksAreDistinctEquallyLoudAndRunOverAMinuteBeforeRepeating) {
    std::vector<std::vector<float>> tracks;
    for (const auto& name : render::musicNames()) {
        auto s = render::synthesizeMusic(name);
        float seconds = float(s.size()) / float(render::kMusicRate);
        EXPECT_GE(seconds, 60.0f) << name;
        EXPECT_LT(seconds, 90.0f) << name;
        EXPECT_EQ(repeatsAfter(s, 60.0), 0.0) << name << " comes round again early";
        // Brought to one loudness, held back only by the peak cap.
        float rms = rmsOf(s), peak = peakOf(s);
        EXPECT_LE(peak, render::kMusicPeak + 1e-4f) << name;
        EXPECT_GT(rms, 0.8f * render::kMusicRms) << name;
        EXPECT_LT(rms, render::kMusicRms + 1e-3f) << name;
        // The end runs on into the start: no jump larger than a normal step between samples.
        float step = 0;
        for (size_t i = 1; i < s.size(); ++i)
            step = std::max(step, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), step + 1e-6f) << name;
        tracks.push_back(std::move(s));
    }
    // The check itself finds a loop that comes round after 7 s.
    std::vector<float> short7(tracks[0].begin(), tracks[0].begin() + 7 * render::kMusicRate), looped;
    for (int i = 0; i < 9; ++i)
        looped.insert(looped.end(), short7.begin(), short7.end());
    EXPECT_NEAR(repeatsAfter(looped, 60.0), 7.0, 0.011);
    // Menu, play and end screen each have their own.
    ASSERT_EQ(tracks.size(), 3u);
    for (size_t a = 0; a < tracks.size(); ++a)
        for (size_t b = a + 1; b < tracks.size(); ++b) {
            size_t n = std::min({tracks[a].size(), tracks[b].size(), size_t(10 * render::kMusicRate)});
            float diff = 0;
            for (size_t i = 0; i < n; ++i)
                diff = std::max(diff, std::abs(tracks[a][i] - tracks[b][i]));
            EXPECT_GT(diff, 0.1f) << render::musicNames()[a] << " and " << render::musicNames()[b];
        }
    EXPECT_TRUE(render::synthesizeMusic("no such track").empty());
}

// A track made as it plays is the whole track sample for sample: read on through the loop's end
// into the next pass, then started again from the middle, from the start and near the end.
TEST(Synth, AStreamedTrackIsTheWholeTrackSampleForSample) {
    for (const auto& name : render::musicNames()) {
        const render::Pcm16 whole = render::toPcm16(render::synthesizeMusic(name));
        render::MusicStream stream(name);
        ASSERT_EQ(stream.size(), whole.size()) << name;
        size_t differ = 0;
        for (size_t i = 0; i < whole.size() + 3 * render::MusicStream::kBlock; ++i)
            differ += stream.at(i % whole.size()) != whole[i % whole.size()];
        for (size_t from : {whole.size() / 2 + 17, size_t(0), whole.size() - 5})
            for (size_t i = from; i < from + 2 * render::MusicStream::kBlock; ++i)
                differ += stream.at(i % whole.size()) != whole[i % whole.size()];
        EXPECT_EQ(differ, 0u) << name;
    }
    EXPECT_TRUE(render::MusicStream("no such track").empty());
}

TEST(Mixer, TheLoudestMixOfEveryCueAndTheMusicStaysBelowFullScale) {
    std::vector<std::vector<float>> cues;
    size_t longest = 0;
    for (const auto& name : render::cueNames()) {
        cues.push_back(render::synthesizeCue(name));
        longest = std::max(longest, cues.back().size());
    }
    render::MusicStream music("play");
    for (float volume : {1.0f, 0.5f}) {
        render::Mixer m;
        m.setMusic(&music);
        run(m, render::kAudioRate); // the music fades in first
        // Every cue at once, twice over (past the voice limit cues are dropped).
        for (int twice = 0; twice < 2; ++twice)
            for (auto& c : cues)
                m.play(&c, 1.0f);
        EXPECT_EQ(m.voices(), render::Mixer::kVoices);
        auto out = run(m, longest, volume);
        float peak = peakOf(out);
        EXPECT_LT(peak, std::pow(10.0f, -1.0f / 20.0f)) << "volume " << volume;
        EXPECT_GT(peak, 0.3f * volume) << "volume " << volume;
    }
    for (float x : {0.0f, 0.3f, render::kLimiterKnee})
        EXPECT_FLOAT_EQ(render::limit(x), x);
    float last = 0;
    // Peaks stay below -1 dBFS, however much is mixed.
    const float minusOneDb = std::pow(10.0f, -1.0f / 20.0f);
    for (float x : {0.55f, 0.75f, 1.0f, 2.0f, 8.0f, 100.0f}) {
        EXPECT_GE(render::limit(x), last);
        EXPECT_LT(render::limit(x), minusOneDb);
        EXPECT_FLOAT_EQ(render::limit(-x), -render::limit(x));
        last = render::limit(x);
    }
}

TEST(Mixer, GainScalesACueMuteSilencesAndAChangeOfTrackFadesInsteadOfJumping) {
    auto cue = render::synthesizeCue("slot");
    render::Mixer full, soft;
    full.play(&cue, 1.0f);
    soft.play(&cue, 0.35f);
    // (At a volume that keeps both below the limiter's knee.)
    EXPECT_NEAR(peakOf(run(soft, cue.size(), 0.4f)), 0.35f * peakOf(run(full, cue.size(), 0.4f)), 1e-4f);

    render::Mixer m;
    m.play(&cue, 1.0f);
    std::vector<float> out(512, 1.0f);
    m.mix(out.data(), 512, 1.0f, true);
    EXPECT_EQ(peakOf(out), 0.0f);
    EXPECT_EQ(m.voices(), 0u) << "a muted cue does not come back on unmute";

    render::MusicStream menu("menu"), play("play");
    m.setMusic(&menu);
    auto first = run(m, 2048);
    EXPECT_LT(std::abs(first[0]), 0.001f) << "music fades in";
    run(m, render::kAudioRate);
    m.setMusic(&play);
    auto change = run(m, render::kAudioRate / 2);
    float step = 0;
    for (size_t i = 1; i < change.size(); ++i)
        step = std::max(step, std::abs(change[i] - change[i - 1]));
    EXPECT_LT(step, 0.05f);
    m.setMusic(nullptr);
    run(m, render::kAudioRate / 2);
    EXPECT_LT(peakOf(run(m, 4096)), 1e-6f) << "stopped music is silent after its fade";
}

TEST(SdlAudio, PlaysOnTheDummyDeviceAndReportsAnUnknownNameOnce) {
    lxtest::TestWorld tw;
    render::SdlAudio audio; // SDL_AUDIODRIVER=dummy in tests: a device that makes no sound
    for (const auto& name : render::cueNames())
        audio.play(name, 1.0f);
    audio.music("menu");
    audio.play("trumpet", 1.0f);
    audio.play("trumpet", 1.0f);
    audio.music("polka");
    int reports = 0;
    for (auto& l : log::lines())
        reports += l.text == "unknown sound \"trumpet\"" ? 1 : 0;
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(log::contains("unknown sound \"polka\""));
}

// Every sound the content asks for is one the synthesizer makes, and nothing meant to sound is
// left without a name.
TEST(ContentSounds, EveryNameInTheShippedContentIsSynthesizedAndNoneIsEmpty) {
    std::set<std::string> cues(render::cueNames().begin(), render::cueNames().end());
    std::set<std::string> tracks(render::musicNames().begin(), render::musicNames().end());
    std::set<std::string> used;
    int sounds = 0;
    std::string where;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_array())
            for (auto& v : j)
                walk(v);
        if (!j.is_object()) return;
        const std::string kind = j.value("kind", ""), type = j.value("type", "");
        if (kind == "Sound") {
            ++sounds;
            std::string cue = j.value("cue", "");
            EXPECT_FALSE(cue.empty()) << where << ": a sound effect without a cue";
            EXPECT_TRUE(cues.count(cue)) << where << ": unknown cue " << cue;
            used.insert(cue);
        } else if (!kind.empty() && j.contains("cue") && j["cue"].is_string() &&
                   !j["cue"].get<std::string>().empty()) {
            ADD_FAILURE() << where << ": a cue on an effect that is not a sound never plays";
        }
        if (type == "SoundCue") {
            std::string cue = j.value("cue", "");
            EXPECT_TRUE(cues.count(cue)) << where << ": SoundCue " << cue;
            used.insert(cue);
        }
        if (type == "OrvixButton" && j.contains("pressCue")) {
            EXPECT_TRUE(cues.count(j["pressCue"].get<std::string>())) << where;
        }
        if (type == "MusicPlayer") {
            for (const char* f : {"menuTrack", "playTrack", "endTrack"})
                EXPECT_TRUE(!j.contains(f) || tracks.count(j[f].get<std::string>())) << where << ": " << f;
        }
        for (auto& [key, v] : j.items())
            if (v.is_structured()) walk(v);
    };
    const std::filesystem::path root = LEXIRUN_CONTENT_DIR;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        where = entry.path().lexically_relative(root).string();
        walk(nlohmann::json::parse(in));
    }
    EXPECT_GT(sounds, 0);
    // The events a player hears, each from the content.
    for (const char* cue :
         {"pickup", "slot", "trash", "knockout", "complete", "win", "fail", "star1", "star2", "star3"})
        EXPECT_TRUE(used.count(cue)) << cue << " is never played";
}
