// `lexirun check` through the real executable: a content root's every problem, one line each.
#include "tests/support/JsonFile.h"
#include "tests/support/RunGame.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Standard output is kept as separate lines because the tests count problems by line, while
// standard error stays one text.
struct Outcome {
    int status = -1;
    std::vector<std::string> lines; // standard output
    std::string err;
};

Outcome check(const std::string& args, const fs::path&) {
    lxtest::GameRun run = lxtest::runGame("check " + args);
    return {run.status, run.outLines(), run.err};
}

using lxtest::editJson;

// Looks at the root's own components only and returns a reference into the document, so assigning
// to a field of the result edits the level.
json& levelRecord(json& level) {
    for (auto& c : level["components"])
        if (c["type"] == "Level") return c;
    throw std::runtime_error("no Level");
}

} // namespace

// No content root is passed, so the checker picks its own. Success must be exactly one line, which
// keeps stray notices out of the output.
TEST(CheckCommand, TheShippedContentIsFine) {
    const std::string tmpl = lxtest::makeTempDir("check").string();
    auto r = check("", tmpl);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NE(r.lines[0].find("is fine"), std::string::npos) << r.lines[0];
    fs::remove_all(tmpl);
}

// Several different faults are planted in one root, to show that the checker goes on after the
// first problem and reports the rest too.
TEST(CheckCommand, EveryProblemOfAContentRootIsOneLineAndTheStatusIsTwo) {
    const std::string tmpl = lxtest::makeTempDir("check").string();
    fs::path root = fs::path(tmpl) / "content";
    fs::copy(LEXIRUN_SOURCE_DIR "/assets", root, fs::copy_options::recursive);
    editJson(root / "data/LevelsData.json", [](json& j) {
        // The order fixes the numbers in the expected lines, which count from 0: Level2 is level
        // 1, Gone is level 2 and Level3 is level 3.
        j["levels"] = {"Level1", "Level2", "Gone", "Level3"};
        j["loopLevel"] = 7;
    });
    editJson(root / "LevelPrefabs/Level2.json", [](json& j) { levelRecord(j)["targetWord"] = ""; });
    editJson(root / "LevelPrefabs/Level3.json", [](json& j) { levelRecord(j)["targetWord"] = "DUCK"; });
    // Not in the list yet, and broken.
    fs::copy_file(root / "LevelPrefabs/Level1.json", root / "LevelPrefabs/Draft.json");
    // A number where a text belongs stops the file from loading, so the expected line says "cannot
    // be loaded". The empty and the mismatched word above load well enough and are reported as
    // "cannot be played".
    editJson(root / "LevelPrefabs/Draft.json", [](json& j) { levelRecord(j)["question"] = 7; });

    auto r = check("--content '" + root.string() + "'", tmpl);
    EXPECT_EQ(r.status, 2);
    // Each inner list describes one problem, and all its fragments must stand in the same output
    // line. The order of the lines is left open.
    const std::vector<std::vector<std::string>> expected = {
        {"data/LevelsData.json: loopLevel: 7 is outside 0..2"},
        {"level 1 \"Level2\" cannot be played: LevelPrefabs/Level2.json", "the answer word is empty"},
        {"level 2 \"Gone\" cannot be loaded", "LevelPrefabs/Gone.json"},
        {"level 3 \"Level3\" cannot be played: LevelPrefabs/Level3.json", "the answer word is \"DUCK\""},
        {"unlisted level \"Draft\" cannot be loaded", "LevelPrefabs/Draft.json", "question"},
    };
    std::string all;
    for (auto& l : r.lines)
        all += l + "\n";
    for (auto& want : expected) {
        bool found = false;
        for (auto& l : r.lines) {
            bool every = true;
            for (auto& w : want)
                every = every && l.find(w) != std::string::npos;
            found = found || every;
        }
        EXPECT_TRUE(found) << want[0] << "\noutput:\n" << all;
    }
    // Level3 has two boards that do not spell DUCK: one line each, nothing else.
    EXPECT_EQ(r.lines.size(), expected.size() + 1) << all;
    // The summary on standard error must agree with the lines printed: five expected problems and
    // the second board of Level3 make six, so it has to contain "6 problems".
    EXPECT_NE(r.err.find(std::to_string(r.lines.size()) + " problems"), std::string::npos) << r.err;
    fs::remove_all(tmpl);
}

// Guards against one fault being reported twice by different parts of the check. The second case
// also removes the level list, so the template fault must still be found when there are no levels
// to go through.
TEST(CheckCommand, AProblemOfTheGameDataIsSaidOnceWithOrWithoutALevelList) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        std::vector<std::string> says; // each on exactly one line
    };
    const Case cases[] = {
        {"no cube template",
         [](json& j) { j["config"].erase("letterBlockPrefab"); },
         {"no letter cube template"}},
        {"no cube template and no level list",
         [](json& j) {
             j["config"].erase("letterBlockPrefab");
             j.erase("levelsData");
         },
         {"no letter cube template", "levelsData: no level list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tmpl = lxtest::makeTempDir("check").string();
        fs::path root = fs::path(tmpl) / "content";
        fs::copy(LEXIRUN_SOURCE_DIR "/assets", root, fs::copy_options::recursive);
        editJson(root / "data/GameData.json", c.edit);
        auto r = check("--content '" + root.string() + "'", tmpl);
        EXPECT_EQ(r.status, 2);
        std::string all;
        for (auto& l : r.lines)
            all += l + "\n";
        // Lines are counted rather than merely searched: 0 means the problem was missed and 2 that
        // it was repeated, and both fail.
        for (const std::string& s : c.says) {
            int lines = 0;
            for (auto& l : r.lines)
                lines += l.find(s) != std::string::npos;
            EXPECT_EQ(lines, 1) << s << "\noutput:\n" << all;
        }
        fs::remove_all(tmpl);
    }
}
