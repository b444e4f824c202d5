/*
 * Checks how the tuning block of GameData.json is read: which defaults fill the gaps, how open
 * bounds are expressed, and how errors are reported. Each test takes a FlowWorld for its temporary
 * content root, and loadWithConfig then replaces the GameData file there with one holding just the
 * given config.
 */
#include "platform/content/Content.h"
#include "tests/flow/FlowFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace flowtest;

namespace {

std::shared_ptr<Orvix::SOCodes::GameConfig> loadWithConfig(const std::filesystem::path& root,
                                                           const std::string& config) {
    writeFile(root / "data/GameData.json", R"({"type": "GameConfig", "config": )" + config + "}");
    // Drops what is already loaded; otherwise the load could return the object read from the
    // previous file.
    lx::Content::get().reset();
    return lx::Content::get().load<Orvix::SOCodes::GameConfig>("GameData");
}

} // namespace

TEST(Config, OmittedTuningKeepsItsDefaultsAndOmittedBoundsStayOpen) {
    FlowWorld fw;
    auto g = loadWithConfig(
        fw.root, R"({"speed": 7, "characterMovementBounds": {"xmin": -3, "xmax": 3, "zmax": "inf"}})");
    const auto& c = g->config;
    EXPECT_FLOAT_EQ(c.speed, 7);
    EXPECT_FLOAT_EQ(c.letterBagSpace, 1);
    EXPECT_FLOAT_EQ(c.blockJumpPower, 0.25f);
    EXPECT_FLOAT_EQ(c.oscillationSpeed, 0.95f);
    EXPECT_FLOAT_EQ(c.oscillationCorrectSpeed, 0.85f);
    EXPECT_FALSE(c.letterBlockPrefab);
    EXPECT_FLOAT_EQ(c.characterMovementBounds.xmin, -3);
    EXPECT_FLOAT_EQ(c.characterMovementBounds.xmax, 3);
    // An omited lower bound becomes minus infinity, so that side never limits movement; "inf" asks
    // for the same openness explicitly.
    EXPECT_TRUE(std::isinf(c.characterMovementBounds.ymin) && c.characterMovementBounds.ymin < 0);
    EXPECT_TRUE(std::isinf(c.characterMovementBounds.zmax) && c.characterMovementBounds.zmax > 0);
    EXPECT_EQ(g->GameState(), GameState::Boot);

    // Written back in a form that reads again (JSON has no infinity).
    auto j = lx::Codec<Orvix::Utils::Boundaries>::write(c.characterMovementBounds, nullptr);
    Orvix::Utils::Boundaries again;
    lx::LoadContext ctx;
    lx::Codec<Orvix::Utils::Boundaries>::read(j, again, ctx);
    // Exact equality works for the open sides too, since infinity compares equal to itself.
    EXPECT_EQ(again, c.characterMovementBounds);
}

TEST(Config, ABadBoundNamesTheFieldPath) {
    FlowWorld fw;
    // One value of the wrong type and one unknown key; both must be reported under the same path.
    for (const char* bad : {R"({"characterMovementBounds": {"xmin": "left"}})",
                            R"({"characterMovementBounds": {"wmin": 1}})"}) {
        try {
            loadWithConfig(fw.root, bad);
            ADD_FAILURE() << bad;
        } catch (const lx::ContentError& e) {
            // The trailing dot matters: the message has to go on to a field inside the bounds, not
            // stop at the block.
            EXPECT_NE(std::string(e.what()).find("data/GameData.json: config.characterMovementBounds."),
                      std::string::npos)
                << e.what();
        }
    }
}
