// The window the game opens fits the display it opens on.
#include "platform/render/Window.h"
#include "tests/support/RunGame.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

using lx::render::fitWindow;
using lx::render::ScreenRect;

TEST(WindowFit, ShrinksToTheUsableAreaKeepingItsShapeAndNeverGrows) {
    struct Case {
        int w, h;
        ScreenRect usable;
    };
    const Case cases[] = {
        {720, 1280, {0, 0, 1920, 1080}},    // the first window on a 1080p screen
        {720, 1280, {0, 27, 1920, 1026}},   // below a top panel
        {720, 1280, {1920, 0, 2560, 1440}}, // on a second display to the right
        {1440, 2560, {0, 0, 1366, 768}},    // a size remembered from a bigger screen
        {720, 1280, {0, 0, 1080, 1920}},    // a portrait monitor: room to spare
        {1280, 720, {0, 0, 1024, 600}},     // a landscape size kept landscape
        {720, 1280, {0, 0, 300, 200}},      // a tiny display still gets a window
    };
    for (const Case& c : cases) {
        ScreenRect r = fitWindow(c.w, c.h, c.usable);
        std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " on " +
                           std::to_string(c.usable.w) + "x" + std::to_string(c.usable.h);
        EXPECT_LE(r.w, c.w) << what;
        EXPECT_LE(r.h, c.h) << what;
        EXPECT_GE(r.x, c.usable.x) << what;
        EXPECT_LE(r.x + r.w, c.usable.x + c.usable.w) << what;
        EXPECT_GE(r.y, c.usable.y) << what;
        EXPECT_LE(r.y + r.h, c.usable.y + c.usable.h) << what;
        // Room for the title bar whenever the display has it.
        if (c.usable.h >= c.h + lx::render::kTitleBarRoom) {
            EXPECT_GE(r.y - c.usable.y, lx::render::kTitleBarRoom);
        }
        EXPECT_NEAR(double(r.w) / r.h, double(c.w) / c.h, 0.01) << what;
        if (r.w < c.w) {
            EXPECT_GT(r.h, c.usable.h / 2) << what << ": as big as fits, not just smaller";
        }
    }
    // Small enough already: the size stays, centred.
    ScreenRect r = fitWindow(405, 720, {0, 0, 1920, 1080});
    EXPECT_EQ(r.w, 405);
    EXPECT_EQ(r.h, 720);
    EXPECT_EQ(r.x, (1920 - 405) / 2);
    // No display size known: nothing changes.
    r = fitWindow(720, 1280, {});
    EXPECT_EQ(r.w, 720);
    EXPECT_EQ(r.h, 1280);
}

namespace {

bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The game's window on a 1920 x 1080 X display, as the display server sees it.
std::map<std::string, int> windowOnA1080pDisplay(const std::filesystem::path& dataDir) {
    auto out = dataDir / "xwininfo.txt";
    std::string game =
        "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout -s KILL 90 " +
        lxtest::shellQuote(LEXIRUN_BINARY) + " window --data-dir " + lxtest::shellQuote(dataDir.string());
    std::string look = "xwininfo -name Lexirun >" + lxtest::shellQuote(out.string()) + " 2>/dev/null";
    std::string script = game + " & p=$!; for i in $(seq 1 240); do " + look +
                         " && break; sleep 0.25; done; sleep 1; " + look + "; kill $p; wait $p; true";
    std::string cmd =
        "xvfb-run -a -s '-screen 0 1920x1080x24' sh -c " + lxtest::shellQuote(script) + " >/dev/null 2>&1";
    std::system(cmd.c_str());
    std::map<std::string, int> geometry;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon);
        key.erase(0, key.find_first_not_of(' '));
        try {
            geometry[key] = std::stoi(line.substr(colon + 1));
        } catch (const std::exception&) {
        }
    }
    return geometry;
}

} // namespace

TEST(WindowFit, TheFirstWindowAndARememberedBigOneLieInsideA1080pScreen) {
    if (!have("xvfb-run") || !have("xwininfo")) GTEST_SKIP() << "needs xvfb-run and xwininfo";
    for (bool remembered : {false, true}) {
        auto dir = lxtest::makeTempDir("fit");
        if (remembered)
            std::ofstream(dir / "window.json") << R"({"width": 1440, "height": 2560})"
                                               << "\n";
        auto g = windowOnA1080pDisplay(dir);
        ASSERT_TRUE(g.count("Width") && g.count("Absolute upper-left Y")) << "no window seen";
        int x = g["Absolute upper-left X"], y = g["Absolute upper-left Y"], w = g["Width"], h = g["Height"];
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + w, 1920);
        EXPECT_LE(y + h, 1080);
        EXPECT_NEAR(double(w) / h, 9.0 / 16.0, 0.01) << w << "x" << h;
        EXPECT_GT(h, 900) << "as tall as the screen allows";
        std::filesystem::remove_all(dir);
    }
}
