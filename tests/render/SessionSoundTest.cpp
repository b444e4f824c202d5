// A whole session as a player hears it: the game in a window, playing two rounds by itself, its
// sound written to a file by SDL's disk driver instead of a speaker.
#include "tests/support/RunGame.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

double dB(double x) {
    return 20 * std::log10(std::max(x, 1e-12));
}

} // namespace

TEST(SessionSound, TwoRoundsPlayAtAGoodLoudnessWithoutClippingOrAGapOfSilence) {
    if (!have("xvfb-run")) GTEST_SKIP() << "needs xvfb-run";
    auto dir = lxtest::makeTempDir("sound");
    auto raw = dir / "session.raw";
    std::string cmd =
        "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + lxtest::shellQuote(raw.string()) +
        " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' timeout -s KILL 300 " +
        lxtest::shellQuote(LEXIRUN_BINARY) + " window --data-dir " + lxtest::shellQuote(dir.string()) +
        " --width 405 --height 720 --autoplay --skill casual --rounds 2 --seed 5 >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The device was opened as mono 32-bit float at 44.1 kHz.
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> s;
    for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);)
        s.push_back(v);
    const double rate = 44100;
    ASSERT_GT(s.size(), size_t(15 * rate)) << "two rounds and their end screens";
    const float quiet = 0.001f; // -60 dBFS
    size_t start = 0;
    while (start < s.size() && std::abs(s[start]) <= quiet)
        ++start;
    // The device opens before the scene has loaded, and a slow build on a busy machine takes
    // seconds to load it: what is measured from here on is what follows the first sound. That
    // the menu has its music is the round test's business; here the sound only has to begin
    // while the game boots, long before the first round's end.
    EXPECT_LT(start, s.size() / 3) << "the first sound came " << double(start) / rate << " s in";
    double sum = 0;
    float peak = 0;
    size_t run = 0, longest = 0;
    for (size_t i = start; i < s.size(); ++i) {
        sum += double(s[i]) * s[i];
        peak = std::max(peak, std::abs(s[i]));
        run = std::abs(s[i]) <= quiet ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    double rms = std::sqrt(sum / double(s.size() - start));
    EXPECT_GE(dB(rms), -20.0);
    EXPECT_LE(dB(rms), -16.0);
    EXPECT_LT(dB(peak), -1.0);
    EXPECT_LE(double(longest) / rate, 0.3) << "no gap of silence, also around the fanfares";
    std::printf("session: %.1f s, RMS %.1f dBFS, peak %.1f dBFS, longest quiet run %.2f s\n",
                double(s.size() - start) / rate, dB(rms), dB(peak), double(longest) / rate);
    std::filesystem::remove_all(dir);
}
