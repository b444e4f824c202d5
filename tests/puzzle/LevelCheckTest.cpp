// Levels that can never be won are found from their files, before anyone plays them.
#include "puzzle/LevelCheck.h"
#include "flow/GameConfig.h"
#include "flow/LevelLoader.h"
#include "platform/content/Content.h"
#include "puzzle/LevelAuthoring.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using lx::Json;
namespace au = Code::Authoring;

// The first top-level node (or the root) carrying a component of `type`, and that component.
Json* componentOf(Json& doc, const std::string& type, Json** node = nullptr) {
    auto scan = [&](Json& n) -> Json* {
        if (n.contains("components"))
            for (auto& c : n["components"])
                if (c.value("type", "") == type) {
                    if (node) *node = &n;
                    return &c;
                }
        return nullptr;
    };
    if (Json* c = scan(doc)) return c;
    for (auto& child : doc["children"])
        if (Json* c = scan(child)) return c;
    return nullptr;
}

// The board of `runner`: its node.
Json& boardOf(Json& doc, const std::string& runner) {
    for (auto& child : doc["children"])
        for (auto& c : child.value("components", Json::array()))
            if (c.value("type", "") == "WordArea" && c.value("playerName", "") == runner) return child;
    throw std::runtime_error("no board of " + runner);
}

std::vector<std::string> checkDoc(Json doc) {
    auto prefab = lx::Content::get().prefabFromJson(std::move(doc), "LevelPrefabs/Case");
    return Code::LevelCheck::check(*prefab, "LevelPrefabs/Case.json");
}

struct Case {
    const char* what;
    std::string word;
    std::function<void(Json&)> breakIt;
    /// Every one of these appears in one problem line; empty: the level is playable.
    std::vector<std::string> mustSay;
    bool rivalsOnly = false;
};

} // namespace

TEST(LevelCheck, EachWayALevelCannotBeWonIsOneLineWithTheFileAndField) {
    const Case cases[] = {
        {"a playable level", "CAT", nullptr, {}},
        {"lower case and an accent: the pool and the slots are upper case", "Café", nullptr, {}},
        {"an empty answer word",
         "CAT",
         [](Json& d) { (*componentOf(d, "Level"))["targetWord"] = ""; },
         {"LevelPrefabs/Case.json: components[", "(Level).targetWord", "the answer word is empty"}},
        {"a word the boards' slots do not spell",
         "CAT",
         [](Json& d) { (*componentOf(d, "Level"))["targetWord"] = "COT"; },
         {"(WordArea)", "the board of \"player\" has slots for \"CAT\" but the answer word is \"COT\""}},
        {"a board with a slot too few",
         "CAT",
         [](Json& d) { boardOf(d, "enemy")["children"].erase(0); },
         {"(WordArea)", "the board of \"enemy\" has slots for \"AT\""}},
        {"answer letters missing from the pool",
         "CAT",
         [](Json& d) {
             (*componentOf(d, "AlphabetController"))["targetAlphabet"] = {"C", "A", "X", "C"};
         },
         {"(AlphabetController).targetAlphabet", "the letter pool has no T, which the board of \"player\""}},
        {"a pool in lower case (cubes show what the pool holds)",
         "CAT",
         [](Json& d) {
             (*componentOf(d, "AlphabetController"))["targetAlphabet"] = {"c", "a", "t"};
         },
         {"(AlphabetController).targetAlphabet", "has no C, A, T"}},
        {"an empty pool",
         "CAT",
         [](Json& d) { (*componentOf(d, "AlphabetController"))["targetAlphabet"] = Json::array(); },
         {"(AlphabetController).targetAlphabet", "the letter pool is empty"}},
        {"a field of no rows",
         "CAT",
         [](Json& d) {
             (*componentOf(d, "AlphabetController"))["size"] = {4, 0};
         },
         {"(AlphabetController).size", "the field has no cubes (4 x 0)"}},
        {"no letter field",
         "CAT",
         [](Json& d) {
             Json* node = nullptr;
             componentOf(d, "AlphabetController", &node);
             node->erase("components");
         },
         {"LevelPrefabs/Case.json: no letter field"}},
        {"a runner without a board",
         "CAT",
         [](Json& d) { boardOf(d, "enemy")["components"] = Json::array(); },
         {"(Character).playerName", "the runner \"enemy\" has no answer board"}},
        {"no player runner", "CAT", nullptr, {"LevelPrefabs/Case.json: no player runner"}, true},
        {"the player's runner inactive",
         "CAT",
         [](Json& d) {
             for (auto& child : d["children"])
                 if (child.value("template", "").find("PlayerRunner") != std::string::npos)
                     child["active"] = false;
         },
         {"LevelPrefabs/Case.json: no player runner"}},
        {"a word in a script the game's font lacks",
         "猫",
         nullptr,
         {"(Level).targetWord", "has a letter the game cannot draw (\"猫\")"}},
        {"a word with a digit",
         "CAT",
         [](Json& d) { (*componentOf(d, "Level"))["targetWord"] = "C4T"; },
         {"(Level).targetWord", "\"C4T\" holds characters that are not letters"}},
    };
    lxtest::TestWorld tw;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        au::LevelPlan plan;
        plan.name = "Case";
        plan.word = c.word;
        plan.size = {4, 4};
        plan.difficulty = 1;
        plan.runners = {{"player", c.rivalsOnly ? "templates/EnemyRunner" : ""}, {"enemy", ""}};
        Json doc = au::buildLevel(plan);
        if (c.breakIt) c.breakIt(doc);
        auto problems = checkDoc(doc);
        if (c.mustSay.empty()) {
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        bool said = false;
        for (auto& p : problems) {
            EXPECT_EQ(p.find('\n'), std::string::npos) << p;
            bool all = true;
            for (auto& s : c.mustSay)
                all = all && p.find(s) != std::string::npos;
            said = said || all;
        }
        std::string got;
        for (auto& p : problems)
            got += "\n  " + p;
        EXPECT_TRUE(said) << "problems:" << got;
    }
}

TEST(LevelCheck, EveryShippedLevelCanBeWon) {
    lxtest::TestWorld tw;
    auto config = lx::Content::get().load<Orvix::SOCodes::GameConfig>("GameData");
    ASSERT_TRUE(config->levelsData);
    auto problems = Code::Base::LevelLoader::CheckLevelList(*config->levelsData);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(LevelCheck, OnlyUnitsTheGamesFontHoldsCountAsDrawable) {
    for (char16_t u : {u'A', u'Z', u'É', u'Ç', u'Ж', u'Ω', u'א'})
        EXPECT_TRUE(Code::LevelCheck::drawable(u)) << static_cast<int>(u);
    // A CJK letter and half of a surrogate pair (a cube shows one unit).
    for (char16_t u : {u'猫', char16_t(0xD83D)})
        EXPECT_FALSE(Code::LevelCheck::drawable(u)) << static_cast<int>(u);
}
