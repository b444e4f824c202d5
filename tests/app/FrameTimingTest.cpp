// --time-frames times frames of the round itself and says when the round is too short to time them:
// the benchmark reads that line from the window and the web page alike.
#include "tests/support/RunGame.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

std::string timedLine(const lxtest::GameRun& r) {
    for (const std::string& l : r.outLines())
        if (l.rfind("timed: ", 0) == 0) return l;
    return "";
}

TEST(FrameTiming, TimesFramesOfTheRoundOrSaysTheRoundWasTooShort) {
    struct Case {
        int frames;
        const char* starts;
    } cases[] = {
        {50, "timed: 50 frames in "},
        // Far longer than the seeded first round lasts at 1/140 s frames.
        {100000, "timed: the round ended before 100000 frames were timed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        auto data = lxtest::makeTempDir("timing-data");
        lxtest::RunSettings s;
        s.timeoutSeconds = 120;
        lxtest::GameRun r =
            lxtest::runGame("--headless --autoplay --seed 1 --time-frames " + std::to_string(c.frames) +
                                " --data-dir " + lxtest::shellQuote(data.string()),
                            s);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(timedLine(r).rfind(c.starts, 0), 0u) << r.out;
    }
}

} // namespace
