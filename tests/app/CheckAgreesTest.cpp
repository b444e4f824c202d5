// `lexirun check` and the game itself over one catalogue of broken content: each case is refused
// by both, naming the same problem, or accepted by both. A length at its limit loads; one past
// it is refused.
#include "tests/support/JsonFile.h"
#include "tests/support/RunGame.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

using lxtest::editJson;

// The component of `type` anywhere in a template's tree.
json* find(json& node, const std::string& type) {
    // A node's own components are tried before its children, and children depth first, so the
    // first match in that order wins. The pointer leads into the document itself: writes through
    // it change the tree, and growing an array around it can leave it dangling.
    if (node.contains("components"))
        for (auto& c : node["components"])
            if (c.value("type", "") == type) return &c;
    if (node.contains("children"))
        for (auto& k : node["children"])
            if (json* f = find(k, type)) return f;
    return nullptr;
}
// Throws where find gives null, so an edit whose target has gone from the assets fails loudly
// instead of leaving the content unbroken.
json& component(json& node, const std::string& type) {
    json* c = find(node, type);
    if (!c) throw std::runtime_error("no " + type);
    return *c;
}

// The level's rival runner, placed from its template.
json& rivalObject(json& level) {
    // Only direct children of the level are looked at, and the name must match exactly.
    for (auto& k : level["children"])
        if (k.value("name", "") == "Runner_enemy") return k;
    throw std::runtime_error("no rival");
}

// One row of the catalogue. The edit is handed the root of a fresh copy of the assets, and the
// text in says must turn up in the output of both programs.
struct Case {
    const char* name;
    std::function<void(const fs::path& root)> edit;
    const char* says; // "" when both accept it
};

const std::string kLevel = "LevelPrefabs/Level1.json";

// The callback gets the whole level document, so it can reach both the children list and, through
// component, anything nested in it.
void levelEdit(const fs::path& root, const std::function<void(json&)>& f) {
    editJson(root / kLevel, f);
}

// The callback sees only the "config" object of GameData.json, so its keys are written without
// that prefix and the rest of the file stays as it was.
void gameData(const fs::path& root, const std::function<void(json&)>& f) {
    editJson(root / "data/GameData.json", [&](json& j) { f(j["config"]); });
}

// The edits do not build on each other, because the test restores the content before each one.
// Rows can therefore be added, moved or dropped freely.
std::vector<Case> catalogue() {
    return {
        {"a pool entry at the limit of 16 bytes",
         [](const fs::path& r) {
             // Paired with the next case to pin the boundary: 16 bytes must pass and 17 must fail.
             // The limit counts bytes, not characters, so a letter outside ASCII uses up more than
             // one.
             levelEdit(r, [](json& l) {
                 component(l, "AlphabetController")["alphabet"].push_back(std::string(16, 'Q'));
             });
         },
         ""},
        {"a pool entry of 17 bytes",
         [](const fs::path& r) {
             levelEdit(r, [](json& l) {
                 component(l, "AlphabetController")["targetAlphabet"].push_back(std::string(17, 'Q'));
             });
         },
         "a cube shows one letter, at most 16 bytes"},
        {"a pool entry of a megabyte",
         [](const fs::path& r) {
             levelEdit(r, [](json& l) {
                 component(l, "AlphabetController")["targetAlphabet"].push_back(std::string(1 << 20, 'Q'));
             });
         },
         "a cube shows one letter"},
        {"a pool-size factor past 128",
         [](const fs::path& r) {
             levelEdit(r, [](json& l) { component(l, "AlphabetController")["difficult"] = 129; });
         },
         "129 is outside 0..128"},
        {"a board's name of 65 bytes",
         [](const fs::path& r) {
             levelEdit(r, [](json& l) { component(l, "WordArea")["playerName"] = std::string(65, 'n'); });
         },
         "past the limit of 64"},
        {"33 runners",
         [](const fs::path& r) {
             levelEdit(r, [](json& l) {
                 // A copy, not a reference: push_back below may move the children array in memory,
                 // which would leave a reference into it dangling.
                 json rival = rivalObject(l);
                 // Counts from 2 to 32, which adds 31 copies. With the two runners the level
                 // already has, that makes the 33 the message names, one past the limit.
                 for (int i = 2; i < 33; ++i) {
                     rival["name"] = "Runner_extra" + std::to_string(i);
                     l["children"].push_back(rival);
                 }
             });
         },
         "33 runners are past the limit of 32"},
        {"a level list of 1,001 levels",
         [](const fs::path& r) {
             editJson(r / "data/LevelsData.json", [](json& j) {
                 json levels = json::array();
                 // Every entry names the same existing level, so the length of the list is the
                 // only thing wrong with it.
                 for (int i = 0; i < 1001; ++i)
                     levels.push_back("Level1");
                 j["levels"] = levels;
             });
         },
         "a list of 1001 levels is past the limit of 1000"},
        {"a level name of 129 bytes",
         [](const fs::path& r) {
             editJson(r / "data/LevelsData.json", [](json& j) { j["levels"][0] = std::string(129, 'L'); });
         },
         "the limit is 128"},
        {"a list of one level",
         [](const fs::path& r) {
             // The smallest list that still loads. The loop level is set to 0 as well, since the
             // value in the shipped file could point past a list this short.
             editJson(r / "data/LevelsData.json", [](json& j) {
                 j["levels"] = {"Level1"};
                 j["loopLevel"] = 0;
             });
         },
         ""},
        {"runners that stand still (speed 0)",
         [](const fs::path& r) { gameData(r, [](json& c) { c["speed"] = 0; }); }, "runners cannot move at 0"},
        {"runners that run backwards (speed -4)",
         [](const fs::path& r) { gameData(r, [](json& c) { c["speed"] = -4; }); },
         "runners cannot move at -4"},
        {"a taken cube that never comes back",
         [](const fs::path& r) { gameData(r, [](json& c) {
                                     // Both ends are equal, so the range is not reversed and only
                                     // its size can be the reason for the refusal. The next case
                                     // reverses the ends, 3 before -1, and expects the same
                                     // message.
                                     c["reSpawnRandomDuration"] = {1e9, 1e9};
                                 }); },
         "a taken cube must come back"},
        {"a respawn range the wrong way round",
         [](const fs::path& r) { gameData(r, [](json& c) {
                                     c["reSpawnRandomDuration"] = {3, -1};
                                 }); },
         "a taken cube must come back"},
        {"a cube template without its letter",
         [](const fs::path& r) {
             editJson(r / "templates/LetterBlock.json", [](json& t) {
                 // The components worth keeping go into a new array, which avoids erasing from the
                 // list while walking it.
                 json kept = json::array();
                 for (auto& c : t["components"])
                     if (c.value("type", "") != "LetterBlock") kept.push_back(c);
                 t["components"] = kept;
             });
         },
         "the cube template has no LetterBlock"},
        {"inverted runner bounds",
         [](const fs::path& r) {
             gameData(r, [](json& c) {
                 c["characterMovementBounds"]["xmin"] = 7.5;
                 c["characterMovementBounds"]["xmax"] = -7.5;
             });
         },
         "the runners' bounds are inverted"},
        {"a board whose area begins past where the level's runners may go",
         [](const fs::path& r) {
             // APPLE's boards end 8.25 units out; a thin area at the board's own z starts past that.
             editJson(r / "LevelPrefabs/Level7.json", [](json& l) {
                 for (auto& k : l["children"])
                     if (k.value("name", "") == "Board_player") component(k, "BoxCollider")["size"][2] = 0.5;
             });
         },
         "past where this level's runners may go"},
        {"runner bounds shrunk under the boards",
         [](const fs::path& r) { gameData(r, [](json& c) { c["characterMovementBounds"]["zmax"] = 8; }); },
         "a slot at"},
        {"a field out of reach",
         [](const fs::path& r) {
             // The message gives x and z only, so the position (-5, 0.5, -40) is reported as (-5,
             // -40) and the height is left out.
             levelEdit(r, [](json& l) {
                 for (auto& k : l["children"])
                     if (k.value("name", "") == "ALPHABETCAT") k["position"] = {-5, 0.5, -40};
             });
         },
         "a cube at (-5, -40) is out of the runners' reach"},
        {"a huge spacing",
         [](const fs::path& r) {
             levelEdit(r, [](json& l) { component(l, "AlphabetController")["space"] = {50, 50}; });
         },
         "the spacing between cubes must be 1 to 8"},
        {"a negative spacing",
         [](const fs::path& r) {
             // Only the first of the two spacings is wrong: 1.5 lies within 1 to 8 and -1.5 does
             // not, so one bad axis is enough for a refusal.
             levelEdit(r, [](json& l) { component(l, "AlphabetController")["space"] = {-1.5, 1.5}; });
         },
         "the spacing between cubes must be 1 to 8"},
        {"a main scene naming a template that is not there",
         [](const fs::path& r) {
             editJson(r / "scenes/Main.json", [](json& j) {
                 // The doubled braces matter: nlohmann::json reads them as an object with one key,
                 // where a single pair would not give the object with a "template" field wanted
                 // here.
                 j["objects"].push_back({{"template", "templates/scene/Gone"}});
             });
         },
         "templates/scene/Gone.json: file not found"},
        {"a HUD template with a component no one knows",
         [](const fs::path& r) {
             editJson(r / "templates/scene/HUD.json", [](json& t) {
                 t["children"][0]["components"].push_back({{"type", "NoSuchComponent"}});
             });
         },
         "unknown component type \"NoSuchComponent\""},
        {"a HUD reference to an object that is not there",
         [](const fs::path& r) {
             editJson(r / "templates/scene/HUD.json", [](json& t) {
                 component(t, "InGameUI")["questionText"] = "Canvas/InGameUI/Content/Gone";
             });
         },
         "Canvas/InGameUI/Content/Gone"},
        {"a layer list without the runners' layer",
         [](const fs::path& r) {
             editJson(r / "scenes/Main.json", [](json& j) { j["layers"] = {"Default"}; });
         },
         "unknown layer \"Character\""},
        {"a casual skill model quicker than people",
         [](const fs::path& r) {
             // The model is found by name, so the order in the file does not matter. Were no model
             // called casual, nothing would change and the case would fail for want of a refusal.
             editJson(r / "data/SkillModels.json", [](json& j) {
                 for (auto& m : j["models"])
                     if (m["name"] == "casual") m["reactionSeconds"] = 0.05;
             });
         },
         "reactionSeconds: 0.050000 is below the casual floor"},
        {"a skill model with a word for a number",
         [](const fs::path& r) {
             editJson(r / "data/SkillModels.json", [](json& j) { j["models"][0]["pauseSeconds"] = "long"; });
         },
         "data/SkillModels.json: models[0].pauseSeconds"},
        {"a loop level past the list",
         [](const fs::path& r) {
             editJson(r / "data/LevelsData.json", [](json& j) { j["loopLevel"] = 99; });
         },
         "loopLevel: 99 is outside"},
    };
}

// The directory is made with the fixture and removed in its destructor, so it goes away even when
// an expectation has failed.
struct CheckAgrees : ::testing::Test {
    fs::path scratch = lxtest::makeTempDir("check-agrees");
    ~CheckAgrees() override { fs::remove_all(scratch); }
};

} // namespace

// Each case damages a fresh copy of the assets, then runs the checker and the game on that same
// copy and compares both with the one expected text. The expectations do not stop the loop, so one
// failing case does not hide the others.
TEST_F(CheckAgrees, CheckAndTheGameRefuseOrAcceptEachCaseOfTheCatalogueAlike) {
    lxtest::RunSettings s;
    s.timeoutSeconds = 120;
    for (const Case& c : catalogue()) {
        SCOPED_TRACE(c.name);
        fs::path root = scratch / "content";
        // Without this, the damage of the previous case would carry over, and fs::copy would throw
        // on files that already exist, as no overwrite option is given.
        fs::remove_all(root);
        fs::copy(LEXIRUN_SOURCE_DIR "/assets", root, fs::copy_options::recursive);
        c.edit(root);
        const std::string content = " --content " + lxtest::shellQuote(root.string());
        // The two programs report on different streams: the checker's problems are looked for on
        // standard output, the game's refusal on standard error.
        auto check = lxtest::runGame("check" + content, s);
        auto game = lxtest::runGame("--headless --frames 2 --data-dir " +
                                        lxtest::shellQuote((scratch / "data").string()) + content,
                                    s);
        // Any progress the game saved is dropped, so the next case does not start from it.
        fs::remove_all(scratch / "data");
        // An empty text needs its own branch, because find would match it in any output. Here both
        // programs must succeed with status 0.
        if (*c.says == 0) {
            EXPECT_EQ(check.status, 0) << check.out << check.err;
            EXPECT_EQ(game.status, 0) << game.err;
            continue;
        }
        EXPECT_EQ(check.status, 2) << check.out << check.err;
        EXPECT_NE(check.out.find(c.says), std::string::npos) << check.out;
        EXPECT_EQ(game.status, 2) << game.err;
        EXPECT_NE(game.err.find(c.says), std::string::npos) << game.err;
    }
}
