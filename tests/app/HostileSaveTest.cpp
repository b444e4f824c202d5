// Save files edited by hand: the project's game must boot into a level of its list whatever
// the file holds.
#include "flow/GameConfig.h"
#include "flow/LevelLoader.h"
#include "flow/OrvixEvents.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Writes a damaged or odd save file, boots the game on it and checks the level number it settles
// on, the level it loads and the log. Each case runs in a fresh world, but the game state, the
// save store and the log are shared by the process and are set again before each boot. Finally the
// store is opened anew to check that the same number comes back.
struct Case {
    const char* what;
    std::string file;
    int level; ///< level number the boot must go on from
};

// nested(3) gives [[[]]].
std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

} // namespace

TEST(HostileSave, AnyHandEditedSaveBootsIntoALevelOfTheList) {
    // Out-of-range numbers are clamped, not wrapped: 4294967296000 is 1000 times 2^32, so its low
    // 32 bits are zero, yet 2147483647 is expected. The last two files hold level 1 but must give
    // 0, because the file is dropped as a whole.
    const Case cases[] = {
        {"negative level", R"({"UserData": {"levelNo": -5}})", 0},
        {"most negative", R"({"UserData": {"levelNo": -9223372036854775808}})", 0},
        {"huge level", R"({"UserData": {"levelNo": 4294967296000}})", 2147483647},
        {"largest level", R"({"UserData": {"levelNo": 2147483647}})", 2147483647},
        {"past any integer", R"({"UserData": {"levelNo": 1e300}})", 2147483647},
        {"text level", R"({"UserData": {"levelNo": "12"}})", 0},
        {"fraction", R"({"UserData": {"levelNo": 3.7}})", 3},
        {"null level", R"({"UserData": {"levelNo": null}})", 0},
        {"list level", R"({"UserData": {"levelNo": [1]}})", 0},
        {"record is a text", R"({"UserData": "level 3"})", 0},
        {"record is a list", R"({"UserData": [3]})", 0},
        {"no level number", R"({"UserData": {}})", 0},
        {"extra keys", R"({"UserData": {"levelNo": 1, "coins": 9e9}, "Cheats": {"all": true}})", 1},
        {"not an object", R"([{"UserData": {"levelNo": 1}}])", 0},
        {"empty file", "", 0},
        {"several megabytes", R"({"UserData": {"levelNo": 1}, "pad": ")" + std::string(3 << 20, 'x') + "\"}",
         0},
        {"deeply nested", R"({"UserData": {"levelNo": 1}, "x": )" + nested(300000) + "}", 0},
    };
    lx::log::setEcho(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lxtest::TestWorld tw;
        // These are static and would carry over from the previous case.
        Orvix::OrvixEvents::gameState = GameState::Boot;
        Orvix::OrvixEvents::endGame = false;
        std::ofstream(tw.dataDir() / "save.json", std::ios::binary) << c.file;
        lx::SaveStore::get().open(tw.dataDir());
        // Clearing after the open means that only lines logged from the boot onwards are judged
        // below.
        lx::log::clear();
        tw.boot();
        tw.step(10);

        auto data = lx::Content::get().load<Orvix::SOCodes::GameConfig>("GameData");
        EXPECT_EQ(data->currentUserData().levelNo, c.level);
        auto* loader = tw.scene().findObjectOfType<Code::Base::LevelLoader>();
        ASSERT_NE(loader, nullptr);
        const auto& levels = data->levelsData->levels;
        // A number such as 2147483647 is past the list, so membership is checked instead of a
        // particular name.
        EXPECT_NE(std::find(levels.begin(), levels.end(), loader->loadedLevelName()), levels.end())
            << "loaded \"" << loader->loadedLevelName() << "\"";
        EXPECT_NE(data->LevelGo(), nullptr);
        for (auto& l : lx::log::lines())
            EXPECT_NE(l.level, lx::LogLevel::Error) << l.text;

        // Whatever was repaired is what the next launch reads.
        lx::SaveStore::get().open(tw.dataDir());
        EXPECT_EQ(data->levelsData->LevelNo(), c.level);
    }
}
