/*
 * Runs the game as a separate process with no display and judges it from outside, by its exit
 * status, its printed messages and the pictures it leaves in a temporary directory.
 */
#include "tests/support/RunGame.h"
#include "tests/support/TestWorld.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

TEST(NoDisplayJob, PlaysOneRoundAndLeavesTheMenuRoundAndEndScreenInTheDataDirectory) {
    auto dir = lxtest::makeTempDir("job");
    // An empty DISPLAY counts as none; the driver is left for the game to choose.
    lxtest::RunSettings s;
    s.env = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY= SDL_AUDIODRIVER=dummy";
    s.leakChecks = false;
    lxtest::GameRun run = lxtest::runGame("--seed 1 --data-dir " + dir.string(), s);
    // Both streams are searched together, so it does not matter which one a message goes to.
    const std::string text = run.out + run.err;
    ASSERT_EQ(run.status, 0) << text;
    EXPECT_NE(text.find("no display found"), std::string::npos) << text;
    for (const char* name : {"menu.png", "round.png", "end.png"}) {
        auto png = dir / name;
        EXPECT_NE(text.find("screenshot: " + png.string()), std::string::npos) << name << "\n" << text;
        SDL_Surface* s = IMG_Load(png.string().c_str());
        ASSERT_NE(s, nullptr) << name << ": " << IMG_GetError();
        EXPECT_EQ(s->w, 720);
        EXPECT_EQ(s->h, 1280);
        SDL_FreeSurface(s);
    }
    // Either outcome will do: the round has to reach an end, not a particular one.
    bool result = text.find("result: win on Level") != std::string::npos ||
                  text.find("result: fail on Level") != std::string::npos;
    EXPECT_TRUE(result) << text;
    // A failed ASSERT returns before this and leaves the pictures to look at; a failed EXPECT does
    // not.
    std::filesystem::remove_all(dir);
}
