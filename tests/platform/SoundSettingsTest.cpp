/*
 * Saves and reloads sound settings, then loads a table of odd and broken files, checking the
 * returned flag together with the volume and mute left in force. Those two values are global, so
 * each case sets them again before loading.
 */
#include "tests/support/TestWorld.h"

#include "platform/services/Audio.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace lx;

TEST(SoundSettings, ReadsWhatWasSavedAndKeepsTheCurrentValuesForABadFile) {
    auto dir = lxtest::makeTempDir("soundset");
    auto file = dir / "sound.json";
    ASSERT_TRUE(audio::saveSettings(file, 0.3f, true));
    // Moves both values away from what was saved, so the load has to bring them back.
    audio::setVolume(1);
    audio::setMuted(false);
    ASSERT_TRUE(audio::loadSettings(file));
    EXPECT_FLOAT_EQ(audio::volume(), 0.3f);
    EXPECT_TRUE(audio::muted());

    struct Case {
        const char* what;
        std::string text;
        bool ok;
        float volume;
    };
    for (const Case& c : std::vector<Case>{
             {"too loud is full volume", R"({"volume": 7})", true, 1.0f},
             {"only the volume", R"({"volume": 0.6})", true, 0.6f},
             {"a volume that is text", R"({"volume": "loud"})", false, 0.5f},
             {"mute that is a number", R"({"muted": 1})", false, 0.5f},
             {"not an object", "[0.2]", false, 0.5f},
             {"cut short", R"({"volume": 0.2)", false, 0.5f},
             {"oversized", "{\"volume\": 0.2, \"pad\": \"" + std::string(8000, 'x') + "\"}", false, 0.5f},
         }) {
        // No file in the table holds 0.5, so finding it afterwards means the load changed nothing,
        // even where the text contains a readable 0.2.
        audio::setVolume(0.5f);
        audio::setMuted(false);
        {
            // The enclosing block closes the stream, so the text is on file before it is loaded.
            std::ofstream out(file, std::ios::trunc);
            out << c.text;
        }
        EXPECT_EQ(audio::loadSettings(file), c.ok) << c.what;
        EXPECT_FLOAT_EQ(audio::volume(), c.volume) << c.what;
        EXPECT_FALSE(audio::muted()) << c.what;
    }
    std::filesystem::remove(file);
    EXPECT_TRUE(audio::loadSettings(file)) << "no file yet: the defaults";
    EXPECT_FALSE(audio::muted());
    audio::setVolume(0.8f);
    std::filesystem::remove_all(dir);
}
