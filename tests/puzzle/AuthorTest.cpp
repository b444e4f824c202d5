/*
 * Runs the level authoring command as a separate process on a throwaway copy of the game content,
 * then judges it by exit status, error text and the files it leaves. Successful runs are followed
 * through by booting the written level or reading it back as a plan. Refused runs must exit with
 * 2, give the expected reason and leave existing files as they were. The fixture makes a new copy
 * for each test, so tests may damage content freely without affecting one another.
 */
#include "tests/puzzle/PuzzleFixture.h"
#include "tests/support/RunGame.h"

#include "platform/graphics/MeshRenderer.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

namespace puzzletest {
namespace {

namespace fs = std::filesystem;

using lxtest::shellQuote;

/// A copy of the game's content that a test may change.
class AuthorTest : public ::testing::Test {
  protected:
    fs::path root;
    // Holds the error output of the latest run only, so it must be read before author() is called
    // again. Streaming it after an assertion on author() works because the message is built once
    // the call has returned.
    std::string err;

    void SetUp() override {
        root = lxtest::makeTempDir("content");
        fs::copy(LEXIRUN_CONTENT_DIR, root, fs::copy_options::recursive);
    }
    void TearDown() override {
        // With an error code the removal reports failure instead of throwing, so a cleanup problem
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    /// Runs `lexirun author --content <copy> args...`; returns its exit status, keeps its error output.
    int author(const std::vector<std::string>& args) {
        // A hang is a failure, not a stuck suite.
        std::string line = "author --content " + shellQuote(root.string());
        // Every argument is quoted on its own, so an empty word or a question with spaces still
        // arrives as one argument.
        for (auto& a : args)
            line += " " + shellQuote(a);
        lxtest::RunSettings s;
        s.timeoutSeconds = 60;
        lxtest::GameRun run = lxtest::runGame(line, s);
        err = run.err;
        return run.status;
    }

    lx::Json level(const std::string& name) {
        std::ifstream in(root / (name + ".json"));
        return lx::Json::parse(in);
    }
};

TEST_F(AuthorTest, MadeLevelBootsWithTheFieldLaidOutAndTheBoardsSetUp) {
    ASSERT_EQ(author({"-o",
                      "LevelPrefabs/Level1",
                      "-w",
                      "\xC3\xA7"
                      "a",
                      "-q",
                      "Say it in French",
                      "-p",
                      "emoji:\xF0\x9F\x91\x8B",
                      "--size",
                      "4",
                      "3",
                      "--spacing",
                      "1.5",
                      "2",
                      "-d",
                      "2",
                      "--random-letters",
                      "1",
                      "-r",
                      "player",
                      "-r",
                      "enemy",
                      "--new"}),
              0)
        << err;

    // The world reads the same copy the command just wrote to, so the level that boots is the one
    // made above.
    lxtest::TestWorld tw(root);
    tw.boot();
    tw.step(2);
    EXPECT_FALSE(loggedErrorAbout("Board_player"));
    EXPECT_FALSE(loggedErrorAbout("Board_enemy"));
    Code::AlphabetController* field = Code::AlphabetController::Instance();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->gameObject().name(), "ALPHABET\xC3\xA7"
                                          "a");
    // The word keeps its lower-case spelling here, while the pool and the board slots below hold
    // the upper-case letters.
    EXPECT_EQ(field->targetWord, "\xC3\xA7"
                                 "a");
    // Two letters times difficulty 2, plus one random letter, make 5. The word's own letters come
    // first.
    ASSERT_EQ(field->targetAlphabet.size(), 5u);
    EXPECT_EQ(field->targetAlphabet[0], "\xC3\x87");
    EXPECT_EQ(field->targetAlphabet[1], "A");
    ASSERT_EQ(field->blocks().size(), 12u);
    lx::Vec3 origin = field->transform().position();
    lx::Vec3 last = field->blocks().back()->transform().position();
    // The last of the 4 x 3 blocks is in column 3, row 2, so it lies 3 * 1.5 = 4.5 along x and 2 *
    // 2 = 4 along z from the field.
    EXPECT_NEAR(last.x - origin.x, 4.5f, 0.05f);
    EXPECT_NEAR(last.z - origin.z, 4.0f, 0.05f);

    for (const char* who : {"player", "enemy"}) {
        SCOPED_TRACE(who);
        Code::WordArea* w = field->GetWordAreaByName(who);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isSetUp());
        EXPECT_EQ(w->targetWord, "\xC3\xA7"
                                 "a");
        ASSERT_EQ(w->slots().size(), 2u);
        EXPECT_EQ(w->slots()[0]->neededLetter, "\xC3\x87");
        EXPECT_EQ(w->slots()[1]->neededLetter, "A");
        EXPECT_TRUE(w->trashHolder);
        ASSERT_NE(w->carrier(), nullptr);
        EXPECT_EQ(w->carrier()->playerName, who);
    }
}

TEST_F(AuthorTest, EachRunnerItsBoardFrameAndTrashPileShareOneColourAndRunnersDiffer) {
    ASSERT_EQ(author({"-o", "LevelPrefabs/Level1", "-w", "OWL", "-q", "?", "--size", "5", "5", "-r", "player",
                      "-r", "enemy", "-r", "rival2", "-r", "rival3", "--new"}),
              0)
        << err;
    lxtest::TestWorld tw(root);
    tw.boot();
    tw.step(2);
    // Finds the mesh colour of a named object, or of a child when a path is given. It throws on a
    // missing part because the fatal ASSERT macros return without a value and cannot be used in a
    // function that returns one. The message names what was not found.
    auto colourAt = [&](const std::string& object, const char* path) {
        lx::GameObject* go = tw.scene().find(object);
        if (!go) throw std::runtime_error("no " + object);
        lx::Transform* t = std::string(path).empty() ? &go->transform() : go->transform().find(path);
        auto* mr = t ? t->gameObject().getComponent<lx::MeshRenderer>() : nullptr;
        if (!mr) throw std::runtime_error("no mesh at " + object + "/" + path);
        return mr->color;
    };
    // The head colour of one runner is the reference for all four, since heads must stay alike
    // while bodies differ.
    const lx::Color skin = colourAt("Runner_player", "Figure/Head");
    std::vector<lx::Color> seen;
    for (const char* who : {"player", "enemy", "rival2", "rival3"}) {
        SCOPED_TRACE(who);
        std::string name(who);
        Code::WordArea* board = Code::AlphabetController::Instance()->GetWordAreaByName(name);
        ASSERT_NE(board, nullptr);
        const lx::Color c = board->color;
        for (const char* part : {"Figure/Body", "Figure/LeftArm/Mesh", "Figure/RightArm/Mesh"})
            EXPECT_EQ(colourAt("Runner_" + name, part), c) << part;
        EXPECT_EQ(colourAt("Runner_" + name, "Figure/Head"), skin) << "only the figure's own colour changes";
        EXPECT_EQ(colourAt("Board_" + name, "Base"), c);
        EXPECT_EQ(colourAt("Trash_" + name, "Base"), c);
        // Compares with every earlier runner, so by the fourth all pairs have been checked.
        for (const lx::Color& other : seen)
            EXPECT_NE(other, c);
        seen.push_back(c);
    }
    EXPECT_EQ(seen[0], Code::Authoring::runnerColor(0)) << "the player's colour never changes";
}

TEST_F(AuthorTest, UpdatingKeepsWhatTheCommandLineLeavesOut) {
    ASSERT_EQ(author({"-o", "LevelPrefabs/Cat", "-w", "CAT", "-q", "Who says meow?", "--size", "3", "5", "-d",
                      "3", "-r", "player", "-r", "enemy", "-r", "enemy2"}),
              0)
        << err;
    // Gives only the question, and spells the path with its extension. It must reach the same file
    // as the first run and take the word, size, difficulty and runners from it.
    ASSERT_EQ(author({"-o", "LevelPrefabs/Cat.json", "-q", "Which pet purrs?"}), 0) << err;
    auto plan = Code::Authoring::readLevel(level("LevelPrefabs/Cat"));
    EXPECT_EQ(plan.word, "CAT");
    EXPECT_EQ(plan.question, "Which pet purrs?");
    EXPECT_EQ(plan.size, glm::ivec2(3, 5));
    EXPECT_EQ(plan.difficulty, 3);
    ASSERT_EQ(plan.runners.size(), 3u);
    EXPECT_EQ(plan.runners[2].name, "enemy2");
    // The template follows the runner: "player" gets the player figure, while "enemy2" gets the
    // enemy one.
    EXPECT_EQ(plan.runners[0].templatePath, "templates/PlayerRunner");
    EXPECT_EQ(plan.runners[2].templatePath, "templates/EnemyRunner");
}

TEST_F(AuthorTest, RefusesBadWordsDifficultiesAndPathsWithExitTwo) {
    // Text is appended to the path string, not joined as a path component, so this names a sibling
    // of the copy.
    const std::string absolute = root.string() + "-abs-level"; // beside the copy, outside it
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each case has one fault and is otherwise valid, so the expected phrase can only come from
    // that fault. The output path must stay at index 1 and the word at index 3, because the trace
    // below reads them there.
    const std::vector<Case> cases{
        {{"-o", "LevelPrefabs/X", "-w", ""}, "empty"},
        {{"-o", "LevelPrefabs/X", "-w", "ICE CREAM"}, "not letters"},
        {{"-o", "LevelPrefabs/X", "-w", "CAT!"}, "not letters"},
        {{"-o", "LevelPrefabs/X", "-w", "C4T"}, "not letters"},
        {{"-o", "LevelPrefabs/X", "-w", "CAT", "-d", "0"}, "at least 1"},
        {{"-o", "../escape", "-w", "CAT"}, "content root"},
        {{"-o", absolute, "-w", "CAT"}, "absolute"},
        {{"-o", "LevelPrefabs/X", "-w", "CAT", "-r", "a", "-r", "a"}, "twice"},
        {{"-o", "LevelPrefabs/X", "-w", "CAT", "-p", "../secret.png"}, "content root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[3].empty() ? c.args[1] : c.args[1] + " " + c.args[3]);
        EXPECT_EQ(author(c.args), 2);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(root / "LevelPrefabs/X.json"));
    EXPECT_FALSE(fs::exists(root.parent_path() / "escape.json"));
    EXPECT_FALSE(fs::exists(absolute + ".json"));
}

} // namespace
} // namespace puzzletest

namespace puzzletest {
namespace {

// Reads a whole file as raw bytes, so comparisons catch any change. A file that cannot be opened
// gives an empty string. Use it on regular files only: opening a FIFO that has no writer would
// block.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(AuthorTest, WritesOnlyLevelFilesUnderTheLevelFolder) {
    const std::string gameData = slurp(root / "data/GameData.json");
    const std::string runner = slurp(root / "templates/PlayerRunner.json");
    // Covers other content folders, the level folder itself, an empty or hidden file name, a
    // nested folder and a path with no folder. Passing --new shows that asking for a fresh file
    // does not widen where the command may write.
    for (const char* out : {"data/GameData", "data/GameData.json", "templates/PlayerRunner", "scenes/Main",
                            "LevelPrefabs/", "LevelPrefabs/.json", "LevelPrefabs", "LevelPrefabs/.hidden",
                            "LevelPrefabs/sub/Level1", "Level1"}) {
        SCOPED_TRACE(out);
        EXPECT_EQ(author({"--new", "-o", out, "-w", "CAT"}), 2);
        EXPECT_NE(err.find("writes only levels"), std::string::npos) << err;
    }
    EXPECT_EQ(slurp(root / "data/GameData.json"), gameData);
    EXPECT_EQ(slurp(root / "templates/PlayerRunner.json"), runner);
    EXPECT_FALSE(fs::exists(root / "LevelPrefabs/.json"));
    // Not even the missing parent folder may be created for a refused path.
    EXPECT_FALSE(fs::exists(root / "LevelPrefabs/sub"));
}

TEST_F(AuthorTest, AFileThatIsNotALevelIsNeverReplaced) {
    fs::copy_file(root / "templates/PlayerRunner.json", root / "LevelPrefabs/Runner.json");
    std::ofstream(root / "LevelPrefabs/Broken.json") << R"({"name": "Level", "components": [)";
    std::ofstream(root / "LevelPrefabs/List.json") << "[1, 2, 3]";
    // Opening a FIFO for reading waits for a writer, and /dev/zero never ends, so the command has
    // to look at the file type before it reads. If it did not, the time limit in author() would
    // turn the hang into a failure.
    ASSERT_EQ(::mkfifo((root / "LevelPrefabs/Fifo.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root / "LevelPrefabs/Zero.json");
    // The link sits in the level folder but leads to the game's data, so writing through it would
    // change GameData.json. That file is compared again at the end.
    fs::create_symlink(root / "data/GameData.json", root / "LevelPrefabs/Config.json");
    const std::string gameData = slurp(root / "data/GameData.json");
    struct Case {
        const char* name;
        const char* says;
    } cases[] = {
        {"Runner", "not a level file"}, {"Broken", "not valid JSON"},   {"List", "not a level file"},
        {"Fifo", "not a regular file"}, {"Zero", "not a regular file"}, {"Config", "not a level file"},
    };
    for (const Case& c : cases)
        for (bool fresh : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fresh ? " --new" : ""));
            std::vector<std::string> args{"-o", std::string("LevelPrefabs/") + c.name, "-w", "CAT"};
            if (fresh) args.insert(args.begin(), "--new");
            EXPECT_EQ(author(args), 2);
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
            EXPECT_NE(err.find("left alone"), std::string::npos) << err;
        }
    EXPECT_EQ(slurp(root / "LevelPrefabs/Runner.json"), slurp(root / "templates/PlayerRunner.json"));
    EXPECT_EQ(slurp(root / "LevelPrefabs/List.json"), "[1, 2, 3]");
    // symlink_status looks at the entry itself without opening it, so the check cannot block.
    EXPECT_EQ(fs::symlink_status(root / "LevelPrefabs/Fifo.json").type(), fs::file_type::fifo);
    EXPECT_EQ(slurp(root / "data/GameData.json"), gameData);
    // A FIFO where the tool puts its temporary file does not hold it up.
    ASSERT_EQ(::mkfifo((root / "LevelPrefabs/New.json.tmp").c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader appears, so a plain open of the temporary
    // name would run into the time limit.
    EXPECT_EQ(author({"-o", "LevelPrefabs/New", "-w", "CAT"}), 0) << err;
}

TEST_F(AuthorTest, UpdatingALevelWithFieldsOfTheWrongTypeIsOneErrorNamingTheField) {
    ASSERT_EQ(author({"-o", "LevelPrefabs/Cat", "-w", "CAT", "--size", "3", "5"}), 0) << err;
    const std::string good = slurp(root / "LevelPrefabs/Cat.json");
    // Each edit breaks one field of the level record (root) or of the field (last child).
    struct Case {
        // Where the expected name starts with a dot, it is only the end of the reported path, so
        // the test does not depend on the child's index.
        std::function<void(lx::Json&)> edit;
        const char* field;
    } cases[] = {
        {[](lx::Json& d) { d["components"][1]["difficult"] = "hard"; }, "components[1].difficult"},
        {[](lx::Json& d) { d["components"][1]["targetWord"] = 7; }, "components[1].targetWord"},
        {[](lx::Json& d) { d["components"][1]["question"] = lx::Json::array(); }, "components[1].question"},
        {[](lx::Json& d) {
             d["children"].back()["components"][0]["size"] = {"a", 2};
         },
         ".size"},
        {[](lx::Json& d) {
             // A number, so the type is right, but 1e12 is far beyond what a 32-bit int can hold.
             d["children"].back()["components"][0]["size"] = {1e12, 2};
         },
         ".size"},
        {[](lx::Json& d) { d["children"].back()["components"][0]["space"] = 3; }, ".space"},
        {[](lx::Json& d) {
             // Also a number, but past the largest float, about 3.4e38.
             d["children"].back()["components"][0]["space"] = {1e300, 1};
         },
         ".space"},
        {[](lx::Json& d) {
             // Breaks every board in the level, yet the run must still print a single error line.
             for (auto& kid : d["children"])
                 if (kid.contains("components") && kid["components"][0]["type"] == "WordArea")
                     kid["components"][0]["space"] = "wide";
         },
         "components[0].space"},
        {[](lx::Json& d) { d["children"].back()["components"][0]["targetAlphabet"] = "ABC"; },
         ".targetAlphabet"},
        {[](lx::Json& d) { d["name"] = false; }, "name"},
    };
    lx::Json doc = lx::Json::parse(good);
    // The edits address records by position. These two checks stop the test if the written layout
    // changes, before an edit could hit the wrong record.
    ASSERT_EQ(doc["components"][1]["type"], "Level");
    ASSERT_EQ(doc["children"].back()["components"][0]["type"], "AlphabetController");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Starts from the intact document each time, so faults do not add up from case to case.
        lx::Json bad = doc;
        c.edit(bad);
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before the command reads it.
        std::ofstream(root / "LevelPrefabs/Cat.json", std::ios::trunc) << bad.dump();
        // Only the question is given, so everything else must come from the damaged file. The
        // stored question is checked too, even though this run replaces it.
        EXPECT_EQ(author({"-o", "LevelPrefabs/Cat", "-q", "Who purrs?"}), 2);
        EXPECT_NE(err.find("Cat.json: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.field), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // It is still a level: --new writes it afresh.
    EXPECT_EQ(author({"--new", "-o", "LevelPrefabs/Cat", "-w", "CAT"}), 0) << err;
}

TEST_F(AuthorTest, SizesPastTheirLimitsAreRefusedBeforeAnythingIsBuilt) {
    // This word, the question below and the list of runners are each one past their limits of 32,
    // 1000 and 32.
    const std::string longWord(33, 'A');
    const std::string longQuestion(1001, 'a');
    std::vector<std::string> many;
    for (int i = 0; i < 33; ++i) {
        many.push_back("-r");
        many.push_back("r" + std::to_string(i));
    }
    // Some cases obey one limit and break another: 46 x 46 has sides under 64 but makes 2116
    // cubes, over 2048. For the three letters of CAT, difficulty 1366 needs 4098 pool entries,
    // while 1365 would need 4095 and fit. The cases with 2147483647 would overflow 32-bit
    // arithmetic if multiplied or added to before being checked.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--size", "65", "1"}, "limit of 64"}, {{"--size", "1", "2147483647"}, "limit of 64"},
        {{"--size", "46", "46"}, "2048 cubes"}, {{"-d", "2147483647"}, "limit is 4096"},
        {{"-d", "1366"}, "limit is 4096"},      {{"--random-letters", "2147483647"}, "limit is 4096"},
        {{"-w", longWord}, "limit is 32"},      {{"-q", longQuestion}, "limit is 1000"},
        {many, "at most 32 runners"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args{"--new", "-o", "LevelPrefabs/Big"};
        // The default word is added unless the case brings its own, so a missing word is never the
        // reason for refusal.
        if (c.args[0] != "-w") args.insert(args.end(), {"-w", "CAT"});
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(author(args), 2);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(root / "LevelPrefabs/Big.json"));
    // At the limits of the pool and the word, a level is still written.
    EXPECT_EQ(author({"--new", "-o", "LevelPrefabs/Big", "-w", std::string(32, 'A'), "-d", "100",
                      "--random-letters", "896", "--size", "2", "2"}),
              0)
        << err;
}

} // namespace
} // namespace puzzletest
