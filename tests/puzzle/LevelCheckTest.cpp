// Levels that can never be won are found from their files, before anyone plays them.
#include "puzzle/LevelCheck.h"
#include "flow/GameConfig.h"
#include "flow/LevelLoader.h"
#include "platform/content/Content.h"
#include "puzzle/LevelAuthoring.h"
#include "puzzle/LevelLimits.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using lx::Json;
namespace au = Code::Authoring;

// The first top-level node (or the root) carrying a component of `type`, and that component.
Json* componentOf(Json& doc, const std::string& type, Json** node = nullptr) {
    // Looks at one node's own components and hands back a pointer into the document, so edits
    // through it change the level itself.
    auto scan = [&](Json& n) -> Json* {
        if (n.contains("components"))
            for (auto& c : n["components"])
                if (c.value("type", "") == type) {
                    if (node) *node = &n;
                    return &c;
                }
        return nullptr;
    };
    // The root is tried before its direct children, and deeper nodes are not searched.
    if (Json* c = scan(doc)) return c;
    for (auto& child : doc["children"])
        if (Json* c = scan(child)) return c;
    // Callers dereference the result unchecked, so a case may only ask for a component that the
    // built level has.
    return nullptr;
}

// The board of `runner`: its node.
Json& boardOf(Json& doc, const std::string& runner) {
    // The component list is read from a copy, but child refers into the document, so what a caller
    // erases from the returned node is gone from the level.
    for (auto& child : doc["children"])
        for (auto& c : child.value("components", Json::array()))
            if (c.value("type", "") == "WordArea" && c.value("playerName", "") == runner) return child;
    // A reference cannot be null, so a missing board stops the test here.
    throw std::runtime_error("no board of " + runner);
}

// Takes the document by value, leaving the caller's own untouched. Loading comes before checking,
// so a field that cannot be loaded throws from here and never becomes a problem line. The path
// given to the check is the one expected at the head of its problem lines.
std::vector<std::string> checkDoc(Json doc) {
    auto prefab = lx::Content::get().prefabFromJson(std::move(doc), "LevelPrefabs/Case");
    return Code::LevelCheck::check(*prefab, "LevelPrefabs/Case.json");
}

// One row of the table. A null breakIt leaves the built level as it is, while rivalsOnly acts
// earlier, on the plan the level is built from.
struct Case {
    const char* what;
    std::string word;
    std::function<void(Json&)> breakIt;
    /// Every one of these appears in one problem line; empty: the level is playable.
    std::vector<std::string> mustSay;
    bool rivalsOnly = false;
};

} // namespace

// Each row builds a level from its word, damages at most one aspect of it and looks for a matching
// problem line. For example, setting targetWord to COT on a CAT level leaves the slots spelling
// CAT, and one line must name the WordArea and quote both words.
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
             // The removal needs the node rather than the component, because the list belongs to
             // the node. Erasing the key drops every component on that node, not just the letter
             // field.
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
             // The runner is recognised by its template path. It stays in the document, so this
             // case shows that an inactive runner does not count as a player.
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
        // With rivalsOnly the runner is still named "player" but comes from the rival's template,
        // so the name alone must not satisfy the check.
        plan.runners = {{"player", c.rivalsOnly ? "templates/EnemyRunner" : ""}, {"enemy", ""}};
        Json doc = au::buildLevel(plan);
        if (c.breakIt) c.breakIt(doc);
        auto problems = checkDoc(doc);
        if (c.mustSay.empty()) {
            // The message is evaluated only when the expectation fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        // All fragments of a row must meet in a single line; fragments spread over two lines do
        // not count. Further problem lines are allowed, since one fault can cause several.
        bool said = false;
        for (auto& p : problems) {
            EXPECT_EQ(p.find('\n'), std::string::npos) << p;
            bool all = true;
            for (auto& s : c.mustSay)
                all = all && p.find(s) != std::string::npos;
            said = said || all;
        }
        // Gathers every reported line, so that a failure shows what the check said instead.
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
    // Uses the level list the game's own configuration points to, so a level added there is
    // covered without touching this test.
    auto problems = Code::Base::LevelLoader::CheckLevelList(*config->levelsData);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// The check works on single 16-bit units. The casts to int make a failure print the unit's number.
TEST(LevelCheck, OnlyUnitsTheGamesFontHoldsCountAsDrawable) {
    for (char16_t u : {u'A', u'Z', u'É', u'Ç', u'Ж', u'Ω', u'א'})
        EXPECT_TRUE(Code::LevelCheck::drawable(u)) << static_cast<int>(u);
    // A CJK letter and half of a surrogate pair (a cube shows one unit).
    for (char16_t u : {u'猫', char16_t(0xD83D)})
        EXPECT_FALSE(Code::LevelCheck::drawable(u)) << static_cast<int>(u);
}

// The level's language decides the capitals on the slots and cubes, and the check reads it the same
// way: "fish" is FİSH in Turkish and FISH in English, and a level whose slots follow the other
// language is refused.
TEST(LevelCheck, TheLevelsLanguageDecidesItsCapitals) {
    lxtest::TestWorld tw;
    // Word, size and runners stay fixed, so any difference between two built documents comes from
    // the language.
    auto build = [](const std::string& language) {
        au::LevelPlan plan;
        plan.name = "Case";
        plan.word = "fish";
        plan.language = language;
        plan.size = {4, 4};
        plan.difficulty = 1;
        plan.runners = {{"player", ""}, {"enemy", ""}};
        return au::buildLevel(plan);
    };
    // Joins the slot names in the order of the board's children, which spells the word as the
    // slots show it.
    auto slots = [](Json& doc) {
        std::string s;
        for (auto& slot : boardOf(doc, "player")["children"])
            if (slot.value("name", "") != "Base") s += slot.value("name", ""); // the board's plate
        return s;
    };
    // Returns a copy of the pool, so it stays valid whatever happens to the document later.
    auto pool = [](Json& doc) { return (*componentOf(doc, "AlphabetController"))["targetAlphabet"]; };
    struct Case {
        const char* language;
        std::string capitals, i;
    };
    // Turkish and Azerbaijani capitalise i with a dot (U+0130), the other two without. "de-AT"
    // also shows that a tag with a region is accepted.
    for (const Case& c : {Case{"tr", "F\u0130SH", "\u0130"}, Case{"az", "F\u0130SH", "\u0130"},
                          Case{"en", "FISH", "I"}, Case{"de-AT", "FISH", "I"}}) {
        SCOPED_TRACE(c.language);
        Json doc = build(c.language);
        EXPECT_EQ(slots(doc), c.capitals);
        const Json letters = pool(doc);
        EXPECT_NE(std::find(letters.begin(), letters.end(), Json(c.i)), letters.end());
        EXPECT_EQ((*componentOf(doc, "Level"))["language"], c.language);
        auto problems = checkDoc(doc);
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
    // A Turkish level's slots under an English record: the check names both spellings.
    Json doc = build("tr");
    (*componentOf(doc, "Level"))["language"] = "en";
    auto problems = checkDoc(doc);
    // Stops the test here, because front() on an empty list is undefined. The spelling problem is
    // expected to be the first line.
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find("slots for \"F\u0130SH\" but the answer word is \"FISH\""),
              std::string::npos)
        << problems.front();
    // Without a language the level is English.
    doc = build("en");
    // The key is removed rather than emptied, as an empty tag counts as an error and not as a
    // missing language.
    componentOf(doc, "Level")->erase("language");
    EXPECT_TRUE(checkDoc(doc).empty());
}

// A language that is not a tag is a load error naming the field, and the authoring tool refuses it.
TEST(LevelCheck, ALanguageThatIsNoTagIsRefused) {
    lxtest::TestWorld tw;
    au::LevelPlan plan;
    plan.name = "Case";
    plan.word = "fish";
    plan.size = {4, 4};
    plan.difficulty = 1;
    plan.runners = {{"player", ""}};
    Json doc = au::buildLevel(plan);
    // The bad tags include an empty one, one too short, one too long, empty parts after a hyphen,
    // a leading digit, and a subtag that is overlong and not plain ASCII.
    for (const char* bad : {"", "t", "turkish", "tr-", "tr--x", "1r", "tr-TR-überlongsubtag"}) {
        SCOPED_TRACE(bad);
        // Each tag goes into a new copy, so the document built with a valid language is never
        // altered.
        Json broken = doc;
        (*componentOf(broken, "Level"))["language"] = bad;
        // Caught by hand because the message matters too: it must name the field and give the
        // reason. ADD_FAILURE is reached only if loading did not throw.
        try {
            checkDoc(broken);
            ADD_FAILURE() << "loaded";
        } catch (const lx::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("language"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("is not a language tag"), std::string::npos) << e.what();
        }
        plan.language = bad;
        EXPECT_THROW(au::buildLevel(plan), au::AuthoringError);
    }
    // Either letter case is accepted, and an underscore may separate the parts as well as a
    // hyphen.
    for (const char* good : {"en", "TR", "az-Latn", "zh_Hant_TW", "sr-Latn-RS"})
        EXPECT_TRUE(Code::Limits::isLanguageTag(good)) << good;
}
