// A short soak through the real executable: reloads bring every count back to its baseline.
#include "tests/support/RunGame.h"

#include <gtest/gtest.h>

#include <string>

TEST(Soak, ThreeAutoplayedRoundsWithReloadsLeaveNothingBehind) {
    lxtest::GameRun run = lxtest::runGame("soak --rounds 3 --warmup 1 --max-growth-mb 64");
    const std::string out = run.out + run.err;
    EXPECT_TRUE(run.status == 0) << out;
    EXPECT_NE(out.find("soak: 3 rounds"), std::string::npos) << out;
    EXPECT_NE(out.find("counts off baseline 0 times; 0 errors logged"), std::string::npos) << out;
}
