// The opening of the shipped level list stays winnable for a beginner: a content change that makes the
// first levels too hard fails here instead of quietly in players' hands.
#include "tests/support/RunGame.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Under the sanitizers a round costs some forty times as much: a few rounds still run the whole
// path for memory faults, and the balance is judged by the optimised build alone.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 3;
constexpr bool kJudgeWins = false;
#else
constexpr int kRounds = 12;
constexpr bool kJudgeWins = true;
#endif

TEST(OpeningLevels, TheFirstThreeLevelsAreWonByANovicePlayer) {
    const std::string tmpl = lxtest::makeTempDir("opening").string();
    fs::path out = fs::path(tmpl) / "opening.json";
    lxtest::GameRun run =
        lxtest::runGame("sim --levels 0,1,2 --skill novice --rounds " + std::to_string(kRounds) +
                        " --seed 1 --jobs 2 --json " + lxtest::shellQuote(out.string()));
    ASSERT_EQ(run.status, 0) << run.err;
    std::ifstream f(out);
    auto j = nlohmann::json::parse(f);
    ASSERT_EQ(j["levels"].size(), 3u);
    for (auto& l : j["levels"]) {
        EXPECT_EQ(l["errors"], 0) << l;
        EXPECT_EQ(l["timedOut"], 0) << l;
        if (!kJudgeWins) continue;
        // The target is 60 %; with twelve rounds, under five wins is far outside that.
        EXPECT_GE(l["wins"].get<int>(), 5) << "level " << l["level"] << " " << l["name"] << ": " << l["wins"]
                                           << " of 12 rounds won by a novice";
    }
    std::error_code ec;
    fs::remove_all(tmpl, ec);
}

} // namespace
