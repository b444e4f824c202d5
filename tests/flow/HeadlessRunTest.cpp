/*
 * Runs the game headless from a command line and checks what can be seen from outside: the exit
 * status, the two output streams and the files left in the data directory. Each test prepares a
 * temporary content directory, starts the game on it and compares the result. The data directory
 * sits under the fixture's scratch directory, so runs within one test build on each other's save
 * while separate tests share nothing. The refusal cases expect a message on standard error, and
 * for broken content that message has to be exactly one line.
 */
#include "tests/flow/FlowFixture.h"
#include "tests/support/RunGame.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

using namespace flowtest;
namespace fs = std::filesystem;

namespace {

using RunResult = lxtest::GameRun;

// A file that can't be opened gives an empty string, not an error; a caller that parses the text
// as JSON then fails there.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The second parameter is ignored: only the argument string reaches the game.
RunResult lexirun(const std::string& args, const fs::path&) {
    return lxtest::runGame(args);
}

// Counts newline characters, so a last line without one is not counted. A result of 1 therefore
// also proves that the message was ended properly.
int lines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

// The game's own content with the plan's level list; every "L<digits>" is a copy of a shipped
// level, so the boot check finds them playable.
fs::path playableContent(const ContentPlan& plan) {
    fs::path root = lxtest::makeTempDir("headless-content");
    fs::copy(LEXIRUN_CONTENT_DIR, root, fs::copy_options::recursive);
    writeFile(root / "data/LevelsData.json",
              nlohmann::json{{"type", "LevelsData"}, {"loopLevel", plan.loopLevel}, {"levels", plan.levels}}
                  .dump());
    // A name such as "L12" gets its own copy, while "../outside" or a bare "L" gets none and stays
    // unplayable unless the content already has it.
    for (auto& name : plan.levels)
        if (name.size() > 1 && name[0] == 'L' && name.find_first_not_of("0123456789", 1) == std::string::npos)
            fs::copy_file(root / "LevelPrefabs/Level1.json", root / "LevelPrefabs" / (name + ".json"),
                          fs::copy_options::overwrite_existing);
    return root;
}

// The scratch directory lives as long as one test, so a second run finds the first one's save; the
// content directory is rebuilt for every call of run.
struct HeadlessRun : ::testing::Test {
    fs::path scratch = lxtest::makeTempDir("headless");
    ~HeadlessRun() override { fs::remove_all(scratch); }
    RunResult run(const ContentPlan& plan, const std::string& extra = "") {
        fs::path root = playableContent(plan);
        RunResult r = lexirun("--headless --frames 20 --seed 7 --data-dir " + (scratch / "data").string() +
                                  " --content " + root.string() + " " + extra,
                              scratch);
        fs::remove_all(root);
        return r;
    }
};

} // namespace

TEST_F(HeadlessRun, BootsPrintsTheLevelAndItsLabelAndKeepsTheProgress) {
    RunResult r = run({});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("level: L0\nlabel: LEVEL0000\n"), std::string::npos) << r.out;
    // Read the file itself: opening the store here would make this process the directory's game.
    EXPECT_EQ(nlohmann::json::parse(slurp(scratch / "data/save.json")).at("UserData").at("levelNo"), 0);

    // This run opens a directory that already holds a save, and takes a different frame step.
    RunResult again = run({}, "--frame-dt 0.05");
    EXPECT_EQ(again.status, 0) << again.err;
}

TEST_F(HeadlessRun, BrokenContentIsOneLineOnStandardErrorAndExitStatusTwo) {
    ContentPlan missingLevel;
    // Only L1 receives a file here; the first entry is what has to stop the boot.
    missingLevel.levels = {"../outside", "L1"};
    RunResult r = run(missingLevel);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("cannot be loaded"), std::string::npos) << r.err;

    fs::path empty = lxtest::makeTempDir("empty-content");
    RunResult none = lexirun(
        "--headless --data-dir " + (scratch / "data").string() + " --content " + empty.string(), scratch);
    fs::remove_all(empty);
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(lines(none.err), 1) << none.err;
    EXPECT_NE(none.err.find("data/GameData.json"), std::string::npos) << none.err;
}

TEST_F(HeadlessRun, ABrokenLevelAnywhereInTheListStopsTheBootAndFixingItStartsAtTheSavedLevel) {
    ContentPlan plan;
    plan.levels = {"L0", "L1", "L2"};
    fs::path root = playableContent(plan);
    // The save points at L1; the broken level is the one after it.
    writeFile(scratch / "data/save.json", R"({"UserData": {"levelNo": 1}})");
    // The level stays valid JSON with all its parts; only the answer word is emptied, so the
    // refusal comes from checking the level and not from parsing it.
    nlohmann::json level = nlohmann::json::parse(slurp(root / "LevelPrefabs/L2.json"));
    for (auto& c : level["components"])
        if (c["type"] == "Level") c["targetWord"] = "";
    writeFile(root / "LevelPrefabs/L2.json", level.dump());
    const std::string args =
        "--headless --frames 3 --data-dir " + (scratch / "data").string() + " --content " + root.string();
    RunResult broken = lexirun(args, scratch);
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(lines(broken.err), 1) << broken.err;
    EXPECT_NE(broken.err.find("level 2 \"L2\" cannot be played: LevelPrefabs/L2.json"), std::string::npos)
        << broken.err;
    EXPECT_NE(broken.err.find("the answer word is empty"), std::string::npos) << broken.err;

    // Only the level file changes between the two runs. The arguments and the save are the same,
    // so levelNo 1 now leads to L1, the second entry of the list.
    fs::copy_file(root / "LevelPrefabs/L0.json", root / "LevelPrefabs/L2.json",
                  fs::copy_options::overwrite_existing);
    RunResult fixed = lexirun(args, scratch);
    EXPECT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_NE(fixed.out.find("level: L1\n"), std::string::npos) << fixed.out;
    fs::remove_all(root);
}

TEST_F(HeadlessRun, ASecondGameOnTheSameDataDirectorySaysSoAndExitsTwo) {
    fs::path data = scratch / "data";
    // No game has run yet, and O_CREAT makes the lock file but not its directory.
    fs::create_directories(data);
    // Another game holds the directory's lock.
    int fd = ::open((data / "lexirun.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // The lock belongs to this open descriptor. O_CLOEXEC keeps it out of programs started from
    // here, so the close below is enough to release it.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    RunResult second = run({});
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.err.find("another game is running with the data directory"), std::string::npos)
        << second.err;
    // The refused game must give up before it writes into a directory that another one owns.
    EXPECT_FALSE(fs::exists(data / "save.json"));
    EXPECT_FALSE(fs::exists(data / "analytics.jsonl"));
    ::close(fd);
    // The lock file still exists, but nobody holds it: the lock decides, not the file.
    EXPECT_EQ(run({}).status, 0);
}

TEST_F(HeadlessRun, SeedsOutsideTheirRangeAreRefusedNotFolded) {
    fs::path root = playableContent({});
    // The quotes keep the seed one argument of its own, whatever it contains.
    auto withSeed = [&](const std::string& seed) {
        return lexirun("--headless --frames 2 --data-dir " + (scratch / "data").string() + " --content " +
                           root.string() + " --seed '" + seed + "'",
                       scratch);
    };
    // Folded into 64 bits, -1 would become 18446744073709551615 and 18446744073709551616 would
    // become 0, both of them valid seeds. The largest value itself is accepted below.
    for (std::string bad : {"-1", "18446744073709551616", "1.5", "0x10", "+3", ""}) {
        RunResult r = withSeed(bad);
        EXPECT_NE(r.status, 0) << bad;
        EXPECT_NE(r.err.find("a seed is a whole number in 0..18446744073709551615"), std::string::npos)
            << bad << ": " << r.err;
    }
    EXPECT_EQ(withSeed("18446744073709551615").status, 0);
    fs::remove_all(root);
}
