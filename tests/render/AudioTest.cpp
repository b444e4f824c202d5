#include "tests/support/TestWorld.h"

#include "platform/render/SdlAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace lx;

TEST(SdlAudio, EveryCueIsAShortAudibleSoundThatStartsAndEndsQuietly) {
    for (const auto& name : render::cueNames()) {
        auto s = render::synthesizeCue(name);
        ASSERT_FALSE(s.empty()) << name;
        float seconds = float(s.size()) / float(render::kAudioRate);
        EXPECT_GT(seconds, 0.05f) << name;
        EXPECT_LT(seconds, 1.5f) << name;
        float peak = 0;
        for (float v : s)
            peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        EXPECT_LT(std::abs(s.front()), 0.05f) << name << " starts without a click";
        EXPECT_LT(std::abs(s.back()), 0.05f) << name << " ends without a click";
    }
    EXPECT_TRUE(render::synthesizeCue("no such cue").empty());
}

TEST(SdlAudio, PlaysOnTheDummyDeviceAndReportsAnUnknownCueOnce) {
    lxtest::TestWorld tw;
    render::SdlAudio audio; // SDL_AUDIODRIVER=dummy in tests: a device that makes no sound
    for (const auto& name : render::cueNames())
        audio.play(name);
    audio.setMuted(true);
    audio.play("win");
    audio.play("trumpet");
    audio.play("trumpet");
    int reports = 0;
    for (auto& l : log::lines())
        reports += l.text == "unknown sound cue \"trumpet\"" ? 1 : 0;
    EXPECT_EQ(reports, 1);
}
