#include "tests/support/TestWorld.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(WindowCommand, WritesAPortraitScreenshotOfTheGameWithNoDisplay) {
    auto dir = lxtest::makeTempDir("shot");
    auto png = dir / "menu.png";
    auto out = dir / "out.txt";
    // No DISPLAY, no driver: the game says so and renders offscreen.
    // The GL driver unloads at exit with blocks still held: leak checks of the child would blame it.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "
                      "ASAN_OPTIONS=detect_leaks=0 " +
                      std::string(LEXIRUN_BINARY) + " --data-dir " + dir.string() +
                      " --frames 4 --screenshot " + png.string() + " > " + out.string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    SDL_Surface* s = IMG_Load(png.string().c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 720);
    EXPECT_EQ(s->h, 1280);
    SDL_FreeSurface(s);
    std::string text;
    if (FILE* f = std::fopen(out.string().c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, f))
            text += buf;
        std::fclose(f);
    }
    EXPECT_NE(text.find("no display found"), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}
