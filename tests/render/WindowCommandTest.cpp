/*
 * Starts the real game process and checks what the command line promises: exit status, printed
 * text, the PNG it writes and the sound settings it keeps. The first test strips the display
 * variables to see the game pick its own offscreen driver; the others go through the local
 * runGame, which names that driver outright. Each test works in a fresh temporary folder passed as
 * the data directory, so settings carry over only between runs inside one test.
 */
#include "tests/support/RunGame.h"
#include "tests/support/TestWorld.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

TEST(WindowCommand, WritesAPortraitScreenshotOfTheGameWithNoDisplay) {
    auto dir = lxtest::makeTempDir("shot");
    auto png = dir / "menu.png";
    // No DISPLAY, no driver: the game says so and renders offscreen.
    lxtest::RunSettings settings;
    // Removing the variables, rather than trusting them to be unset, makes the test behave the
    // same on a desktop as on a build machine. The dummy audio driver does away with the need for
    // a sound device.
    settings.env = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy";
    settings.leakChecks = false;
    lxtest::GameRun run =
        lxtest::runGame("--data-dir " + dir.string() + " --frames 4 --screenshot " + png.string(), settings);
    ASSERT_EQ(run.status, 0);
    SDL_Surface* s = IMG_Load(png.string().c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 720);
    EXPECT_EQ(s->h, 1280);
    SDL_FreeSurface(s);
    const std::string text = run.out + run.err;
    EXPECT_NE(text.find("no display found"), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}

namespace {

// Separate from lxtest::GameRun: output and errors are joined here, because these tests do not
// care which stream carries a message.
struct GameRun {
    int status;
    std::string output;
};

// Runs the game with `args`, offscreen, and returns its exit status and everything it printed.
GameRun runGame(const std::filesystem::path& dir, const std::string& args) {
    lxtest::RunSettings s;
    s.env = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";
    s.leakChecks = false;
    lxtest::GameRun run = lxtest::runGame("--data-dir " + dir.string() + " " + args, s);
    return {run.status, run.out + run.err};
}

} // namespace

TEST(HeadlessCommand, ScreenshotRendersTheLastFrameOffscreen) {
    auto dir = lxtest::makeTempDir("hshot");
    auto png = dir / "menu.png";
    GameRun r = runGame(dir, "--headless --frames 20 --screenshot " + png.string());
    ASSERT_EQ(r.status, 0) << r.output;
    SDL_Surface* s = IMG_Load(png.string().c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 720);
    EXPECT_EQ(s->h, 1280);
    // The menu over the field, not an empty clear colour: many different pixels.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    std::set<uint32_t> colours;
    // Sampling one pixel in 16 both ways gives 45 x 80 = 3600 samples. The pitch is in bytes and
    // may include row padding, so it is divided by the 4 bytes of an RGBA32 pixel to step from row
    // to row.
    for (int y = 0; y < rgba->h; y += 16)
        for (int x = 0; x < rgba->w; x += 16)
            colours.insert(static_cast<uint32_t*>(rgba->pixels)[y * (rgba->pitch / 4) + x]);
    EXPECT_GT(colours.size(), 50u);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    std::filesystem::remove_all(dir);
}

TEST(HeadlessCommand, RefusesWindowOptionsAndAScreenshotItCannotWriteWithOneLine) {
    auto dir = lxtest::makeTempDir("hrefuse");
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    // Status 2 marks options that do not go together, status 1 a run that failed at its work. The
    // last path lies in folders that were never created, so the file cannot be opened.
    for (const Case& c : std::vector<Case>{
             {"--headless --frames 2 --mute", 2, "--mute needs a window"},
             {"--headless --frames 2 --width 400", 2, "--width needs a window"},
             {"--headless --frames 2 --volume 30", 2, "--volume needs a window"},
             {"--headless --frames 2 --screenshot " + (dir / "no" / "such" / "dir.png").string(), 1,
              "cannot write the screenshot"},
         }) {
        GameRun r = runGame(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
    std::filesystem::remove_all(dir);
}

TEST(WindowCommand, KeepsTheVolumeInTheDataDirectoryAndShrugsOffADamagedSettingsFile) {
    auto dir = lxtest::makeTempDir("sound");
    ASSERT_EQ(runGame(dir, "--frames 2 --volume 40").status, 0);
    std::string kept;
    {
        // The inner block closes the file before the game runs again. Only the first line is read,
        // so the settings must stay on one line.
        std::ifstream in(dir / "sound.json");
        std::getline(in, kept);
    }
    // A prefix match: 40 percent is kept as 0.4, and a float printed with more digits, such as
    // 0.4000001, passes too.
    EXPECT_NE(kept.find("\"volume\":0.4"), std::string::npos) << kept;
    EXPECT_NE(kept.find("\"muted\":false"), std::string::npos) << kept;
    // --mute silences one run; what was kept stays.
    ASSERT_EQ(runGame(dir, "--frames 2 --mute").status, 0);
    {
        std::ifstream in(dir / "sound.json");
        std::string again;
        std::getline(in, again);
        EXPECT_EQ(again, kept);
    }
    {
        std::ofstream out(dir / "sound.json", std::ios::trunc);
        // Broken in two ways: the object is never closed, and the volume is text instead of a
        // number. The game must still exit with 0 and mention the damage.
        out << "{\"volume\": \"loud\"";
    }
    GameRun r = runGame(dir, "--frames 2");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("damaged"), std::string::npos) << r.output;
    std::filesystem::remove_all(dir);
}
