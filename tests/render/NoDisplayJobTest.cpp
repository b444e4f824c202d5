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
    auto out = dir / "out.txt";
    // An empty DISPLAY counts as none; the driver is left for the game to choose.
    // The GL driver unloads at exit with blocks still held: leak checks of the child would blame it.
    std::string cmd = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY= SDL_AUDIODRIVER=dummy "
                      "ASAN_OPTIONS=detect_leaks=0 " +
                      std::string(LEXIRUN_BINARY) + " --seed 1 --data-dir " + dir.string() + " > " +
                      out.string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::string text;
    if (FILE* f = std::fopen(out.string().c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, f))
            text += buf;
        std::fclose(f);
    }
    ASSERT_EQ(rc, 0) << text;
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
    bool result = text.find("result: win on Level") != std::string::npos ||
                  text.find("result: fail on Level") != std::string::npos;
    EXPECT_TRUE(result) << text;
    std::filesystem::remove_all(dir);
}
