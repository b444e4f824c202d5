// The letters a board needs are there to be found: every shipped level opens with each of them on
// the field, and a letter no cube in play shows comes back with the next replacement.
#include "tests/support/TestWorld.h"

#include "platform/content/Content.h"
#include "platform/core/Random.h"
#include "platform/services/SaveStore.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/LetterArea.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/Transporter.h"
#include "puzzle/WordArea.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 140;

// Boots the shipped game on zero-based level `levelNo` with the game's dice seeded.
void bootLevel(lxtest::TestWorld& tw, int levelNo, uint64_t seed) {
    std::ofstream(tw.dataDir() / "save.json") << nlohmann::json{{"UserData", {{"levelNo", levelNo}}}}.dump();
    lx::SaveStore::get().open(tw.dataDir()); // the store reads its file when it opens
    lx::random::seed(seed);
    tw.boot();
    tw.step(1, kFrame);
    ASSERT_EQ(lx::SaveStore::get().load("UserData").at("levelNo"), levelNo);
}

std::set<std::string> neededLetters() {
    std::set<std::string> out;
    for (auto* b : lx::scene().findObjectsOfType<Code::WordArea>())
        for (auto& slot : b->slots())
            if (slot && !slot->isComplete) out.insert(slot->neededLetter);
    return out;
}

std::multiset<std::string> fieldLetters() {
    std::multiset<std::string> out;
    for (auto* cube : lx::scene().findObjectsOfType<Code::LetterBlock>())
        if (!cube->stacked && !cube->delivered) out.insert(cube->letter);
    return out;
}

int levelCount() {
    std::ifstream f(lx::Content::get().root() / "data/LevelsData.json");
    return static_cast<int>(nlohmann::json::parse(f).at("levels").size());
}

} // namespace

TEST(LetterSupply, EveryShippedLevelOpensWithEachNeededLetterOnTheField) {
    const int levels = levelCount();
    ASSERT_GT(levels, 0);
    for (int level = 0; level < levels; ++level)
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            lxtest::TestWorld tw;
            bootLevel(tw, level, seed * 7919 + static_cast<uint64_t>(level));
            std::set<std::string> needed = neededLetters();
            ASSERT_FALSE(needed.empty()) << "level " << level;
            std::multiset<std::string> field = fieldLetters();
            for (const std::string& l : needed)
                EXPECT_GT(field.count(l), 0u) << "level " << level + 1 << ", seed " << seed << ": no " << l;
        }
}

TEST(LetterSupply, ALetterGoneFromPlayComesWithTheNextReplacement) {
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        lxtest::TestWorld tw;
        bootLevel(tw, 3, seed); // DOG, one O in a pool of twenty letters
        auto* field = Code::AlphabetController::Instance();
        ASSERT_NE(field, nullptr);
        for (auto* cube : tw.scene().findObjectsOfType<Code::LetterBlock>())
            if (cube->letter == "O") tw.scene().destroy(&cube->gameObject());
        tw.step(1, kFrame);
        ASSERT_EQ(field->StarvedLetters(), std::vector<std::string>{"O"});
        // The player takes a cube that is not an O; its replacement is.
        Code::Transporter* carrier = Code::Transporter::FindByPlayerName("player");
        ASSERT_NE(carrier, nullptr);
        for (auto* cube : tw.scene().findObjectsOfType<Code::LetterBlock>())
            if (!cube->stacked && cube->letter != "O" && carrier->AddPart(&cube->transform())) break;
        size_t before = field->blocks().size();
        const float longestWait = field->Data().config.reSpawnRandomDuration.y;
        tw.advance(longestWait + 0.1, kFrame);
        ASSERT_EQ(field->blocks().size(), before + 1);
        ASSERT_TRUE(field->blocks().back());
        EXPECT_EQ(field->blocks().back()->letter, "O");
        EXPECT_TRUE(field->StarvedLetters().empty());
    }
}
