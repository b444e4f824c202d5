// A short soak through the real executable: reloads bring every count back to its baseline.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

TEST(Soak, ThreeAutoplayedRoundsWithReloadsLeaveNothingBehind) {
    std::string cmd = LEXIRUN_BINARY;
    cmd += " soak --rounds 3 --warmup 1 --max-growth-mb 64 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 512> buf;
    while (std::fgets(buf.data(), buf.size(), p))
        out += buf.data();
    int status = ::pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("soak: 3 rounds"), std::string::npos) << out;
    EXPECT_NE(out.find("counts off baseline 0 times; 0 errors logged"), std::string::npos) << out;
}
