/*
 * Plays complete rounds without a display, from boot to win or fail, and checks the result, the
 * analytics and repeatability. playOneRound seeds the generator, installs a file sink, boots, and
 * lets the bot play until it stops or 16800 frames have passed. What the tests need is copied into
 * an Outcome, because the world is gone when they look at it.
 */
#include "tests/support/TestWorld.h"

#include "characters/Autoplay.h"
#include "flow/OrvixEvents.h"
#include "platform/core/Random.h"
#include "platform/services/Analytics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace {

struct Outcome {
    // Stays empty if the round does not finish within the frame limit.
    std::optional<Code::RoundResult> result;
    std::vector<nlohmann::json> analytics;
    GameState hubState = GameState::Boot;
};

// Boots the game headless, lets the bot start the round with a touch and play it against the rivals.
Outcome playOneRound(uint64_t seed) {
    lxtest::TestWorld tw;
    lx::random::seed(seed);
    // Installed before boot so that no event can be raised before the file sink is there.
    lx::analytics::setSink(std::make_shared<lx::JsonLinesAnalytics>(tw.dataDir()));
    tw.boot();
    Outcome out;
    Code::Autoplay bot;
    bot.onRound = [&](const Code::RoundResult& r) { out.result = r; };
    for (int frame = 0; frame < 140 * 120; ++frame) {
        tw.step();
        if (!bot.step(tw.world())) break;
    }
    out.hubState = Orvix::OrvixEvents::gameState; // the world's, read while it runs
    std::ifstream in(tw.dataDir() / "analytics.jsonl");
    for (std::string line; std::getline(in, line);)
        out.analytics.push_back(nlohmann::json::parse(line));
    return out;
}

} // namespace

TEST(WholeRound, BootsStartsOnATouchAndEndsInWinOrFailWithTheAnalyticsWritten) {
    Outcome o = playOneRound(2024);
    ASSERT_TRUE(o.result.has_value()) << "the round did not end";
    EXPECT_GT(o.result->gameSeconds, 0.5);
    EXPECT_EQ(o.result->level, "Level1");
    if (o.result->win) {
        EXPECT_GT(o.result->trueScore, 0);
    }
    ASSERT_EQ(o.analytics.size(), 2u);
    EXPECT_EQ(o.analytics[0]["event"], "game_started");
    // Analytics names the level by its padded number, while the round result above uses the
    // level's own name.
    EXPECT_EQ(o.analytics[0]["level"], "LEVEL0000");
    EXPECT_EQ(o.analytics[1]["event"], "game_finished");
    EXPECT_EQ(o.analytics[1]["complete"], o.result->win);
    EXPECT_TRUE(o.hubState == GameState::Win || o.hubState == GameState::Fail);
}

TEST(WholeRound, TheSameSeedPlaysTheSameRound) {
    for (uint64_t seed : {7u, 99u}) {
        // The second round runs in the same process, so state left over from the first would also
        // show up as a difference.
        Outcome a = playOneRound(seed), b = playOneRound(seed);
        // Reading an empty optional below would be undefined, so both rounds must have ended.
        ASSERT_TRUE(a.result && b.result);
        EXPECT_EQ(a.result->win, b.result->win) << "seed " << seed;
        EXPECT_EQ(a.result->trueScore, b.result->trueScore);
        EXPECT_EQ(a.result->failScore, b.result->failScore);
        EXPECT_DOUBLE_EQ(a.result->gameSeconds, b.result->gameSeconds);
    }
}
