// --time-frames times frames of the round itself, after a warm-up, and says when the round is too
// short to time them: the benchmark reads that line from the window and the web page alike.
#include "tests/support/RunGame.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Round frames the timer leaves out before its clock starts.
constexpr int kWarmupFrames = 120;

std::string timedLine(int frames) {
    auto data = lxtest::makeTempDir("timing-data");
    lxtest::RunSettings s;
    s.timeoutSeconds = 120;
    lxtest::GameRun r =
        lxtest::runGame("--headless --autoplay --seed 1 --time-frames " + std::to_string(frames) +
                            " --data-dir " + lxtest::shellQuote(data.string()),
                        s);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& l : r.outLines())
        if (l.rfind("timed: ", 0) == 0) return l;
    ADD_FAILURE() << "no timing line in:\n" << r.out;
    return "";
}

// The seeded round lasts a fixed number of frames: a stretch that ends on its last frame is timed,
// one frame more is not. A timer that counted the warm-up, or frames outside the round, would time
// the longer stretch too.
TEST(FrameTiming, TimesTheRoundsFramesAfterTheWarmUpOrSaysTheRoundWasTooShort) {
    // Far longer than the seeded first round lasts at 1/140 s frames.
    std::smatch m;
    std::string tooLong = timedLine(100000);
    const std::regex ended(
        "^timed: the round ended before 100000 frames were timed, after ([0-9]+) of its frames");
    ASSERT_TRUE(std::regex_search(tooLong, m, ended)) << tooLong;
    const int round = std::stoi(m[1]);
    ASSERT_GT(round, kWarmupFrames + 100);

    const int fits = round - kWarmupFrames;
    EXPECT_EQ(timedLine(fits).rfind("timed: " + std::to_string(fits) + " frames in ", 0), 0u);
    EXPECT_EQ(timedLine(fits + 1).rfind("timed: the round ended before " + std::to_string(fits + 1) +
                                            " frames were timed, after " + std::to_string(round) +
                                            " of its frames",
                                        0),
              0u);
}

} // namespace
