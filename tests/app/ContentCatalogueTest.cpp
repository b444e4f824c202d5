// Mistakes a designer will make, one broken file each, played through the real executable:
// the game must say which file and which field, and must not crash.
#include "tests/support/JsonFile.h"
#include "tests/support/RunGame.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using lxtest::readJson;
// The stream is a temporary, so it is flushed and closed at the end of the statement, and the file
// is complete before the game is started on it.
void writeJson(const fs::path& p, const json& j) {
    std::ofstream(p) << j.dump(2);
}

/// The child node called `name` of a template node.
json& child(json& node, const std::string& name) {
    for (auto& c : node["children"])
        if (c.value("name", "") == name) return c;
    throw std::runtime_error("no child " + name);
}
// Returns straight after the erase, because erasing from the array invalidates the iterator. A
// missing name throws, so a mistake that could not be planted is not taken for one the game
// overlooked.
void removeChild(json& node, const std::string& name) {
    auto& kids = node["children"];
    for (auto it = kids.begin(); it != kids.end(); ++it)
        if (it->value("name", "") == name) {
            kids.erase(it);
            return;
        }
    throw std::runtime_error("no child " + name);
}
// Searches this node's own components and does not descend, so a component on a child is reached
// by calling child first, as the empty letter pool case does.
json& component(json& node, const std::string& type) {
    for (auto& c : node["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no component " + type);
}

// The output joins both streams, so a message counts wherever the game printed it.
struct Outcome {
    lxtest::GameRun run;
    std::string output;
    bool crashed() const { return run.crashed(); }
};

/// Up to three autoplayed rounds (or as much of them as the content allows) in a separate process.
Outcome play(const fs::path& content, const fs::path& data) {
    lxtest::GameRun run =
        lxtest::runGame("--headless --autoplay --rounds 3 --frames 6000 --seed 7 --content '" +
                        content.string() + "' --data-dir '" + data.string() + "'");
    return {run, run.out + run.err};
}

// One row of the table: how to break a copy of the content, which level to start on, and what the
// game must then say. A savedLevel of 0 means that no save file is written.
struct Mistake {
    const char* what;
    std::function<void(const fs::path& root)> breakIt;
    /// Level number in the save, for mistakes that show only on some level.
    int savedLevel;
    /// Every one of these must appear in one line of the output.
    std::vector<std::string> mustSay;
};

} // namespace

TEST(ContentCatalogue, EachDesignerMistakeIsReportedWithItsFileAndFieldWithoutACrash) {
    const fs::path level1 = "LevelPrefabs/Level1.json";
    // Builds the breakIt function for the common case of changing one JSON file. The file name and
    // the callback are captured by value, because the result runs long after this call has
    // returned.
    auto edit = [](const fs::path& file, std::function<void(json&)> f) {
        return [file, f](const fs::path& root) {
            json j = readJson(root / file);
            f(j);
            writeJson(root / file, j);
        };
    };
    const Mistake mistakes[] = {
        {"no GameData",
         [](const fs::path& root) { fs::remove(root / "data/GameData.json"); },
         0,
         {"data/GameData.json"}},
        {"loop level outside the list",
         edit("data/LevelsData.json",
              [](json& j) {
                  // The saved level 5 lies beyond this list of two, so the loop level is what has
                  // to pick the level, and 3 lies beyond the list as well.
                  j["levels"] = {"Level1", "Level2"};
                  j["loopLevel"] = 3;
              }),
         5,
         {"data/LevelsData.json", "loopLevel"}},
        {"a level name without a file",
         edit("data/LevelsData.json",
              [](json& j) {
                  // The missing level is the second entry, and the saved level 1 takes the game to
                  // it, as levels count from 0.
                  j["levels"] = {"Level1", "NoSuchLevel"};
              }),
         1,
         {"LevelPrefabs/NoSuchLevel.json", "NoSuchLevel"}},
        {"a board without its trash pile",
         edit(level1, [](json& j) { removeChild(j, "Trash_player"); }),
         0,
         {"no Trash with playerName \"player\""}},
        {"a board without its carrier",
         edit(level1, [](json& j) { removeChild(j, "Carrier_player"); }),
         0,
         {"LevelPrefabs/Level1.json", "(Character).playerName", "the runner \"player\" has no carrier"}},
        {"a runner without a board",
         edit(level1,
              [](json& j) {
                  auto& comps = child(j, "Board_enemy")["components"];
                  // The loop must stop after the erase, since the iterator is no longer valid.
                  for (auto it = comps.begin(); it != comps.end(); ++it)
                      if ((*it)["type"] == "WordArea") {
                          comps.erase(it);
                          break;
                      }
              }),
         0,
         {"LevelPrefabs/Level1.json", "the runner \"enemy\" has no answer board"}},
        {"duplicate runner names",
         edit(level1,
              [](json& j) {
                  for (auto& c : child(j, "Board_enemy")["components"])
                      if (c["type"] == "WordArea") c["playerName"] = "player";
              }),
         0,
         {"(WordArea).playerName", "Board_player and Board_enemy are both named \"player\""}},
        {"an empty letter pool",
         edit(level1,
              [](json& j) {
                  auto& field = component(child(j, "ALPHABETCAT"), "AlphabetController");
                  field["alphabet"] = json::array();
                  field["targetAlphabet"] = json::array();
              }),
         0,
         {"(AlphabetController).targetAlphabet", "the letter pool is empty"}},
        {"a missing feedback tag",
         edit(level1,
              [](json& j) {
                  // Relies on the first feedback in Level1.json being the one with the tag in the
                  // expected text. Reordering that list means adapting this case.
                  auto& list = component(j, "OrvixFeel")["feedbacks"];
                  list.erase(list.begin());
              }),
         0,
         {"tag not match = enterWordAreaplayer"}},
        {"a picture that does not load",
         edit(level1, [](json& j) { component(j, "Level")["image"] = "pictures/cat.png"; }),
         0,
         {"LevelPrefabs/Level1.json", "image", "pictures/cat.png"}},
        {"a picture that is not a PNG",
         [&](const fs::path& root) {
             // The picture file has to exist, so that the fault found is its contents and not a
             // missing file. The edit is then built and run at once on the same root.
             std::ofstream(root / "data/notes.png") << "not a picture";
             edit(fs::path("LevelPrefabs/Level1.json"),
                  [](json& j) { component(j, "Level")["image"] = "data/notes.png"; })(root);
         },
         0,
         {"LevelPrefabs/Level1.json", "image", "not a PNG"}},
        {"a template field of the wrong type",
         edit(level1, [](json& j) { component(j, "Level")["targetWord"] = 42; }),
         0,
         {"LevelPrefabs/Level1.json", "targetWord", "expected a text"}},
    };

    auto base = lxtest::makeTempDir("catalogue");
    int caught = 0;
    for (const Mistake& m : mistakes) {
        SCOPED_TRACE(m.what);
        fs::path root = base / "content", data = base / "data";
        fs::remove_all(root);
        fs::remove_all(data);
        fs::copy(LEXIRUN_SOURCE_DIR "/assets", root, fs::copy_options::recursive);
        // Made here because an output stream does not create directories, and the save below would
        // otherwise not be written.
        fs::create_directories(data);
        m.breakIt(root);
        if (m.savedLevel) writeJson(data / "save.json", {{"UserData", {{"levelNo", m.savedLevel}}}});

        // The exit status is not compared. What counts is that the process did not crash and that
        // it named the fault.
        Outcome r = play(root, data);
        EXPECT_FALSE(r.crashed()) << r.output;
        bool said = false;
        std::istringstream lines(r.output);
        // All fragments must fall in one line. A file named in one message and a field in another
        // would not tell the designer where to look.
        for (std::string line; std::getline(lines, line);) {
            bool all = true;
            for (auto& s : m.mustSay)
                all = all && line.find(s) != std::string::npos;
            said = said || all;
        }
        EXPECT_TRUE(said) << "no line names all of the file and field; output:\n" << r.output;
        if (said && !r.crashed()) ++caught;
    }
    // The tally is only for the reader of the log. Passing or failing is decided by the
    // expectations inside the loop.
    std::printf("[ ContentCatalogue ] %d of %zu mistakes caught\n", caught, std::size(mistakes));
    fs::remove_all(base);
}
