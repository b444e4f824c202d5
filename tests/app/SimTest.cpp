// `lexirun sim` through the real executable: reproducible figures, shards, merge and the reports.
#include "tests/support/RunGame.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the sim command of the real executable in child processes and judges it by exit status,
// printed text and result files. The Sim suite plays one small study once and keeps it as
// whole.json; its tests compare repeated, sharded and resumed runs with that file, or merge
// altered copies of it. No test may therefore write to whole.json itself. Refusals are expected to
// end with status 2 and a message that names the cause. The remaining tests need no finished study
// and check the command line and broken content.
struct Outcome {
    int status = -1;
    std::string out;
};

// Runs the executable with `args`, standard error after the output.
Outcome lexirun(const std::string& args) {
    lxtest::GameRun run = lxtest::runGame(args);
    return {run.status, run.out + run.err};
}

// A file that does not exist reads as an empty string. The loops that wait for a child's output
// rely on that, since they start polling before the file is there.
std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Two levels, three rounds each: enough to see every figure move, a few seconds in all.
const std::string kStudy = "sim --levels 0,1 --rounds 3 --seed 11";

// Holds the directory and the reference study that all tests of the suite share, because playing
// the study for each test would take seconds every time.
class Sim : public ::testing::Test {
  protected:
    // Runs once before the suite's first test. The directory must be set first, because path()
    // reads it while the command line is put together.
    static void SetUpTestSuite() {
        const std::string tmpl = lxtest::makeTempDir("simtest").string();
        dir_ = new fs::path(tmpl);
        whole_ = new Outcome(lexirun(kStudy + " --jobs 1 --json " + path("whole.json").string()));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        // The error code overload is used so that a failed removal does not throw out of the
        // teardown.
        fs::remove_all(*dir_, ec);
        delete whole_;
        delete dir_;
    }
    static fs::path path(const std::string& name) { return *dir_ / name; }
    // Throws when the file is missing or is not complete JSON, which the killed-study test uses to
    // tell that nothing can be read yet.
    static nlohmann::json json(const std::string& name) {
        return nlohmann::json::parse(readFile(path(name)));
    }

    // Null until the suite's setup has run, so path() and json() must not be called before it.
    static fs::path* dir_;
    static Outcome* whole_;
};
fs::path* Sim::dir_ = nullptr;
Outcome* Sim::whole_ = nullptr;

TEST_F(Sim, PlaysEveryAskedRoundAndCountsWhatHappened) {
    // A failed reference study shows up here with its output, instead of as a puzzling parse error
    // further down.
    ASSERT_EQ(whole_->status, 0) << whole_->out;
    auto j = json("whole.json");
    ASSERT_EQ(j["levels"].size(), 2u);
    for (auto& l : j["levels"]) {
        EXPECT_EQ(l["rounds"], 3) << l;
        EXPECT_EQ(l["errors"], 0) << l;
        EXPECT_EQ(l["timedOut"], 0) << l;
        // The field lays out its grid and respawns what is taken; every board gets cubes.
        EXPECT_GT(l["cubesSpawned"].get<double>(), 0) << l;
        // Either side may end a study without points, so only the sum must be above zero.
        EXPECT_GT(l["playerScore"].get<double>() + l["rivalScore"].get<double>(), 0) << l;
        EXPECT_GT(l["seconds"]["median"].get<double>(), 0) << l;
        EXPECT_LE(l["seconds"]["median"].get<double>(), l["seconds"]["p95"].get<double>()) << l;
    }
    // 95% Wilson intervals for k wins out of 3.
    const double low[] = {0, 0.0615, 0.2077, 0.4385}, high[] = {0.5615, 0.7923, 0.9385, 1};
    for (auto& l : j["levels"]) {
        int wins = l["wins"].get<int>();
        // Must stop the test when it fails, because the number of wins is the index into the two
        // tables of four entries.
        ASSERT_TRUE(wins >= 0 && wins <= 3) << l;
        // One win out of 3 must give 0.0615 to 0.7923. The table mirrors itself: two wins give
        // 0.2077 to 0.9385, each bound being 1 minus the opposite one.
        EXPECT_NEAR(l["winInterval"][0].get<double>(), low[wins], 1e-4) << l;
        EXPECT_NEAR(l["winInterval"][1].get<double>(), high[wins], 1e-4) << l;
        EXPECT_EQ(l["skill"], "expert") << l;
    }
    // Two levels with three rounds each make six records.
    EXPECT_EQ(j["rounds"].size(), 6u);
    // The autoplayed player scores in most rounds; a zero everywhere means the sim lost track of it.
    double player = 0;
    for (auto& r : j["rounds"])
        player += r["playerScore"].get<double>();
    EXPECT_GT(player, 0);
    EXPECT_NE(whole_->out.find("win%"), std::string::npos) << whole_->out;
}

// Starved seconds, knock-outs at one's own board and the share of rounds lost in under ten seconds
// sit beside the round lengths, summed from the rounds' records as `sim merge` reads them.
TEST_F(Sim, ReportsStarvedSecondsOwnBoardKnockoutsAndFastLossesPerLevel) {
    ASSERT_EQ(whole_->status, 0) << whole_->out;
    const auto report = json("whole.json"); // kept: the loop walks one of its members
    for (auto& l : report["levels"]) {
        // Checked before the values are read, since reading a missing key from a constant JSON
        // object is not allowed.
        ASSERT_TRUE(l.contains("starvedSeconds") && l.contains("knockoutsAtOwnBoard") &&
                    l.contains("fastLossShare"))
            << l;
        EXPECT_GE(l["starvedSeconds"].get<double>(), 0) << l;
        // A round cannot be starved for longer than it lasts, so the same must hold for the
        // averages.
        EXPECT_LE(l["starvedSeconds"].get<double>(), l["seconds"]["mean"].get<double>()) << l;
        EXPECT_EQ(l["knockoutsAtOwnBoard"].get<double>(), 0) << l;
    }
    auto j = json("whole.json");
    // The made file has four rounds of one level and must say so, because merge refuses a round
    // number past the rounds per level.
    j["roundsPerLevel"] = 4;
    j["rounds"] = nlohmann::json::array();
    // Four rounds chosen so that each figure has a known answer: a fast loss, a slow loss, a fast
    // win and a time-out.
    struct R {
        bool win, timedOut;
        double seconds, starved;
        long homeKOs;
    } rounds[] = {{false, false, 8.5, 1.0, 0},
                  {false, false, 12, 3.0, 1},
                  {true, false, 6, 0, 0},
                  {false, true, 600, 2.0, 1}};
    int n = 0;
    for (const R& r : rounds)
        j["rounds"].push_back({{"skill", "expert"},
                               {"level", 0},
                               {"round", n++},
                               {"levelName", "Level1"},
                               {"win", r.win},
                               {"timedOut", r.timedOut},
                               {"seconds", r.seconds},
                               {"playerScore", 10},
                               {"rivalScore", 10},
                               {"knockouts", 2},
                               {"cubesSpawned", 40},
                               {"starvedSeconds", r.starved},
                               {"knockoutsAtOwnBoard", r.homeKOs}});
    std::ofstream(path("made.json")) << j.dump();
    auto r = lexirun("sim merge " + path("made.json").string() + " --json " + path("made-out.json").string() +
                     " --html " + path("made.html").string());
    ASSERT_EQ(r.status, 0) << r.out;
    auto l = json("made-out.json")["levels"].at(0);
    // The mean over all four rounds, the win and the time-out included: (1 + 3 + 0 + 2) / 4 = 1.5.
    // The knock-outs follow the same way, (0 + 1 + 0 + 1) / 4 = 0.5.
    EXPECT_DOUBLE_EQ(l["starvedSeconds"].get<double>(), 1.5);
    EXPECT_DOUBLE_EQ(l["knockoutsAtOwnBoard"].get<double>(), 0.5);
    // Only the loss at 8.5 s: the loss at 12 s is not fast, a win is no loss, a time-out is neither.
    EXPECT_DOUBLE_EQ(l["fastLossShare"].get<double>(), 0.25);
    std::string html = readFile(path("made.html"));
    // The three figures must stand in neighbouring cells in this order, rounded to two decimals
    // and the share shown as a percentage.
    EXPECT_NE(html.find("<td>1.50</td><td>0.50</td><td>25.0%</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("lost under 10 s"), std::string::npos);
    // A starved time longer than its round is refused.
    j["rounds"][0]["starvedSeconds"] = 20;
    // The first round lasts 8.5 seconds, so the 20 starved seconds now in it contradict its
    // length.
    std::ofstream(path("made.json")) << j.dump();
    r = lexirun("sim merge " + path("made.json").string());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("starvedSeconds"), std::string::npos) << r.out;
}

TEST_F(Sim, SameSeedGivesIdenticalJsonAgainAndWithOtherJobCounts) {
    ASSERT_EQ(whole_->status, 0) << whole_->out;
    // The reference was played with one job. Repeating that shows that the seed fixes the result,
    // and four jobs show that the order in which workers finish does not matter.
    for (const char* jobs : {"1", "4"}) {
        std::string name = std::string("again-") + jobs + ".json";
        auto r = lexirun(kStudy + " --jobs " + jobs + " --json " + path(name).string());
        ASSERT_EQ(r.status, 0) << r.out;
        // Compares the raw text, so even a change in key order or number format counts as a
        // difference.
        EXPECT_EQ(readFile(path(name)), readFile(path("whole.json"))) << "--jobs " << jobs;
    }
}

TEST_F(Sim, TwoShardsMergedGiveTheSameFiguresAsOneRun) {
    ASSERT_EQ(whole_->status, 0) << whole_->out;
    for (const char* k : {"1", "2"}) {
        auto r = lexirun(kStudy + " --jobs 2 --shard " + k + "/2 --json " +
                         path(std::string("s") + k + ".json").string());
        ASSERT_EQ(r.status, 0) << r.out;
        // Each part records which shard it is, and merge needs that to find repeated and missing
        // ones.
        EXPECT_EQ(json(std::string("s") + k + ".json")["shard"], std::string(k) + "/2");
    }
    // Given in the other order on purpose: merge sorts.
    auto m = lexirun("sim merge " + path("s2.json").string() + " " + path("s1.json").string() + " --json " +
                     path("merged.json").string());
    ASSERT_EQ(m.status, 0) << m.out;
    auto merged = json("merged.json"), whole = json("whole.json");
    // Compares figures and rounds, not the complete files.
    EXPECT_EQ(merged["levels"], whole["levels"]);
    EXPECT_EQ(merged["rounds"], whole["rounds"]);

    // A shard given twice, or one shard alone, is not the study.
    auto twice = lexirun("sim merge " + path("s1.json").string() + " " + path("s1.json").string());
    EXPECT_EQ(twice.status, 2) << twice.out;
    EXPECT_NE(twice.out.find("appears twice"), std::string::npos) << twice.out;
    auto alone = lexirun("sim merge " + path("s1.json").string());
    EXPECT_EQ(alone.status, 2) << alone.out;
    EXPECT_NE(alone.out.find("shard 2/2 is missing"), std::string::npos) << alone.out;
}

TEST_F(Sim, MergeRefusesFilesThatAreNotResultsOfTheSameStudy) {
    ASSERT_EQ(whole_->status, 0) << whole_->out;
    std::ofstream(path("junk.json")) << "{\"levels\": []}";
    auto other = json("whole.json");
    // The shard label is changed as well, so the pair looks complete and the different seed is
    // what remains to object to.
    other["seed"] = 12;
    other["shard"] = "2/2";
    std::ofstream(path("other.json")) << other.dump();
    auto s = json("whole.json");
    // Serves as the first half in the cases that pair two files, each time with a second half that
    // differs in one respect.
    s["shard"] = "1/2";
    std::ofstream(path("half.json")) << s.dump();
    // Numbers outside their field's range are refused, never wrapped into another value.
    auto outOfRange = [&](const std::string& name, auto change) {
        // Starts from a valid result each time and applies one change, so the refusal can be
        // traced to that change.
        auto j = json("whole.json");
        change(j);
        std::ofstream(path(name)) << j.dump();
        return path(name).string();
    };
    auto casual = json("whole.json");
    casual["shard"] = "2/2";
    // The list of skills and every round are changed together. Otherwise the file would contradict
    // itself and be refused for that reason before it is compared with the other half.
    casual["skills"] = {"casual"};
    for (auto& r : casual["rounds"])
        r["skill"] = "casual";
    std::ofstream(path("casual.json")) << casual.dump();
    // One or two files for the command line and a part of the message expected. The score
    // 4294967296 is 2^32 and would become 0 if it were cut to 32 bits. The entries appended to the
    // rounds are reported as round 6, because the six real ones are numbered 0 to 5.
    struct Case {
        std::string files, says;
    } cases[] = {
        {path("junk.json").string(), "not a sim result file"},
        {path("half.json").string() + " " + path("other.json").string(), "another study"},
        {outOfRange("score.json", [](nlohmann::json& j) { j["rounds"][0]["playerScore"] = 4294967296LL; }),
         "\"playerScore\" is 4294967296, outside 0..2147483647"},
        {outOfRange("level.json", [](nlohmann::json& j) { j["rounds"][0]["level"] = -1; }),
         "\"level\" is -1"},
        {outOfRange("seed.json", [](nlohmann::json& j) { j["seed"] = -1; }), "\"seed\" is -1"},
        {outOfRange("kos.json", [](nlohmann::json& j) { j["rounds"][0]["knockouts"] = 1e30; }),
         "\"knockouts\" is not a whole number"},
        {outOfRange("time.json", [](nlohmann::json& j) { j["rounds"][0]["seconds"] = -3; }),
         "\"seconds\" is -3"},
        {path("half.json").string() + " " + path("casual.json").string(), "skills differ"},
        {path("half.json").string() + " " +
             outOfRange("dt.json",
                        [](nlohmann::json& j) {
                            j["shard"] = "2/2";
                            j["frameDt"] = 0.02;
                        }),
         "frame time differs"},
        {path("half.json").string() + " " +
             outOfRange("list.json",
                        [](nlohmann::json& j) {
                            j["shard"] = "2/2";
                            j["levelList"][0] = "Elsewhere";
                        }),
         "the level list differs"},
        {outOfRange("past.json", [](nlohmann::json& j) { j["rounds"][0]["round"] = 3; }),
         "round 3, past the 3 rounds per level"},
        {outOfRange("far.json", [](nlohmann::json& j) { j["rounds"][0]["level"] = 999999; }),
         "a round of level 999999, past the level list"},
        {outOfRange("zero.json", [](nlohmann::json& j) { j["roundsPerLevel"] = 0; }),
         "\"roundsPerLevel\" is 0"},
        {outOfRange("huge.json", [](nlohmann::json& j) { j["roundsPerLevel"] = 2147483647; }),
         "\"roundsPerLevel\" is 2147483647, outside 1..10000000"},
        {outOfRange("nested.json",
                    [](nlohmann::json& j) { j["rounds"].push_back(nlohmann::json::array({1})); }),
         "round 6: "},
        {outOfRange("bare.json", [](nlohmann::json& j) { j["rounds"].push_back(7); }), "round 6: "},
        {outOfRange("map.json",
                    [](nlohmann::json& j) {
                        // A braced list of pairs that start with a text becomes a JSON object, so
                        // this turns the list of rounds into a map with the key "a".
                        j["rounds"] = {{"a", j["rounds"][0]}};
                    }),
         "\"rounds\" is not a list"},
        {outOfRange("who.json", [](nlohmann::json& j) { j["rounds"][0]["skill"] = "wizard"; }),
         "a round of skill \"wizard\""},
        {outOfRange("type.json", [](nlohmann::json& j) { j["skills"] = 7; }), "not a sim result file"},
        {outOfRange("stopped.json", [](nlohmann::json& j) { j["unfinished"] = true; }), "a stopped run"},
    };
    for (auto& c : cases) {
        auto r = lexirun("sim merge " + c.files);
        EXPECT_EQ(r.status, 2) << c.files << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

TEST(SimCommandLine, RefusesBadShardValues) {
    // Covers an index of zero, an index past the count, a zero count, missing or extra parts,
    // signs, spaces, trailing letters and numbers too large for 32 bits. The quotes added below
    // hand the leading space to the program intact.
    for (const char* bad : {"0/2", "3/2", "1/0", "2", "a/b", "1/2x", "1/2/3", "-1/2", " 1/2", "1/", "/2",
                            "99999999999/99999999999"}) {
        auto r = lexirun(std::string("sim --rounds 1 --levels 0 --shard '") + bad + "'");
        EXPECT_EQ(r.status, 2) << bad << "\n" << r.out;
        EXPECT_NE(r.out.find("--shard"), std::string::npos) << bad << "\n" << r.out;
    }
}

TEST(SimCommandLine, RefusesLevelsThatAreNotNumbers) {
    // The empty text arrives as an empty argument, which must be refused and not read as "all
    // levels".
    for (const char* bad : {"x", "-1", "1.5", ""}) {
        auto r = lexirun(std::string("sim --rounds 1 --levels '") + bad + "'");
        EXPECT_EQ(r.status, 2) << bad << "\n" << r.out;
    }
}

TEST(SimCommandLine, RefusesLevelsPastTheListAndStudiesPastTheirSizeBeforeAnyRound) {
    // The size that counts is levels times skills times rounds: one level with three skills and
    // 3400000 rounds makes 10200000, past the limit of 10000000. The list has 32 levels, so 32 is
    // the first number past its end.
    struct Case {
        const char *args, *says;
    } cases[] = {
        {"--levels 32 --rounds 1", "level 32 is not in the list (levels 0 to 31)"},
        {"--levels 99 --rounds 1", "level 99 is not in the list"},
        {"--levels 3,3 --rounds 1", "level 3 is given twice"},
        {"--rounds 2147483647", "past the limit of 10000000"},
        {"--rounds 2147483647 --shard 7/1000", "past the limit"},
        {"--levels 0 --rounds 3400000 --skill novice,casual,expert", "past the limit"},
    };
    for (auto& c : cases) {
        auto r = lexirun(std::string("sim --jobs 1 ") + c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

TEST_F(Sim, NamesFromAResultFileReachTheScreenWithoutTheirControlCharacters) {
    ASSERT_EQ(whole_->status, 0) << whole_->out;
    auto j = json("whole.json");
    for (auto& r : j["rounds"])
        r["levelName"] = "Cat\x1b]0;owned\x07\x1b[2J\u009b";
    // Writing the JSON escapes the control characters below 0x20, so the file stays valid and
    // merge gets the original characters back when it reads it.
    std::ofstream(path("escapes.json")) << j.dump();
    auto r = lexirun("sim merge " + path("escapes.json").string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
    // These two bytes are U+009B in UTF-8, a control character that a check for single bytes below
    // 0x20 would let through.
    EXPECT_EQ(r.out.find("\xc2\x9b"), std::string::npos) << r.out;
    // Each control character becomes a question mark and the printable rest of the name stays
    // readable.
    EXPECT_NE(r.out.find("Cat?]0;owned"), std::string::npos) << r.out;
}

TEST_F(Sim, AStoppedStudyKeepsItsFinishedRoundsLeavesNoTemporaryFolderAndResumesToTheSameFigures) {
    ASSERT_EQ(whole_->status, 0) << whole_->out;
    // Its own temporary folder, so other runs' folders do not count.
    const fs::path tmp = path("tmp");
    fs::create_directories(tmp);
    const fs::path part = path("part.json");
    // Started in the background and stopped once it has reported a round or two.
    const std::string cmd = std::string(LEXIRUN_BINARY) + " " + kStudy + " --jobs 2 --json " + part.string();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The shell replaces itself with the game through exec, so pid is the game's own and the
    // signal below reaches it directly. If the shell cannot be started, _exit leaves without
    // running the test program's own cleanup in the child.
    if (pid == 0) {
        ::setenv("TMPDIR", tmp.c_str(), 1);
        ::execl("/bin/sh", "sh", "-c", ("exec " + cmd + " 2>" + path("part.err").string()).c_str(),
                (char*)nullptr);
        ::_exit(127);
    }
    // Waits at most 600 times 50 ms, which is 30 seconds, for the first progress line. The limit
    // keeps a silent child from hanging the test.
    for (int i = 0; i < 600 && readFile(path("part.err")).find("level") == std::string::npos; ++i)
        ::usleep(50000);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string err = readFile(path("part.err"));
    // The program must catch the signal and exit by itself with 128 + 15 = 143. A process ended by
    // the signal directly would not count as exited.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << err;
    EXPECT_TRUE(fs::is_empty(tmp)) << "a worker left its temporary folder";
    auto unfinished = json("part.json");
    EXPECT_TRUE(unfinished.value("unfinished", false)) << err;
    // All six rounds here would mean that the study was done before the signal came, and nothing
    // would have been tested.
    EXPECT_LT(unfinished["rounds"].size(), 6u);
    // merge refuses it; --resume plays the rest and ends with the figures of an uninterrupted run.
    EXPECT_EQ(lexirun("sim merge " + part.string()).status, 2);
    // The same file is read for the finished rounds and written with the result, so it must be
    // read before it is replaced.
    auto resumed = lexirun(kStudy + " --jobs 1 --json " + part.string() + " --resume " + part.string());
    ASSERT_EQ(resumed.status, 0) << resumed.out;
    // Equal text also means that the mark of an unfinished study is gone, since whole.json has
    // none.
    EXPECT_EQ(readFile(part), readFile(path("whole.json")));
    // Not another study's file.
    auto other = lexirun("sim --levels 0,1 --rounds 4 --seed 11 --jobs 1 --resume " + part.string());
    // Four rounds per level instead of three make it a different study, although the levels and
    // the seed agree.
    EXPECT_EQ(other.status, 2) << other.out;
    EXPECT_NE(other.out.find("of another study"), std::string::npos) << other.out;
}

TEST_F(Sim, AStudyKilledOutrightHasWrittenItsFinishedRoundsAsItWentAndResumesToTheSameFigures) {
    ASSERT_EQ(whole_->status, 0) << whole_->out;
    const fs::path part = path("killed.json");
    const std::string cmd = std::string(LEXIRUN_BINARY) + " " + kStudy + " --jobs 1 --json " + part.string();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // A checkpoint interval of zero seconds is set for the child, so that finished rounds reach
    // the file without a wait.
    if (pid == 0) {
        ::setenv("LEXIRUN_SIM_CHECKPOINT_SECONDS", "0", 1);
        ::execl("/bin/sh", "sh", "-c", ("exec " + cmd + " 2>/dev/null").c_str(), (char*)nullptr);
        ::_exit(127);
    }
    // SIGKILL as soon as the file shows a finished round: nothing runs after it.
    auto rounds = [&] {
        // Until the first checkpoint the file is missing and cannot be parsed, which counts as no
        // rounds yet.
        try {
            return json("killed.json")["rounds"].size();
        } catch (const std::exception&) {
            return size_t{0};
        }
    };
    // Polls for at most 1200 times 25 ms, again 30 seconds.
    for (int i = 0; i < 1200 && rounds() == 0; ++i)
        ::usleep(25000);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Must parse although the process had no chance to finish its work, so a kill may not leave
    // half a file behind.
    auto unfinished = json("killed.json");
    EXPECT_TRUE(unfinished.value("unfinished", false));
    EXPECT_GE(unfinished["rounds"].size(), 1u);
    EXPECT_LT(unfinished["rounds"].size(), 6u);
    auto resumed = lexirun(kStudy + " --jobs 1 --json " + part.string() + " --resume " + part.string());
    ASSERT_EQ(resumed.status, 0) << resumed.out;
    EXPECT_EQ(readFile(part), readFile(path("whole.json")));
}

TEST_F(Sim, EachSkillOfAListIsReportedAndPlaysTheSameRoundsAsWhenAskedAlone) {
    ASSERT_EQ(whole_->status, 0) << whole_->out;
    auto r = lexirun(kStudy + " --jobs 3 --skill novice,expert --json " + path("skills.json").string());
    ASSERT_EQ(r.status, 0) << r.out;
    auto j = json("skills.json"), alone = json("whole.json");
    EXPECT_EQ(j["skills"], nlohmann::json({"novice", "expert"}));
    // Two skills with two levels each. The entries are grouped by skill in the order asked, so
    // novice comes first and expert last.
    ASSERT_EQ(j["levels"].size(), 4u);
    EXPECT_EQ(j["levels"][0]["skill"], "novice");
    EXPECT_EQ(j["levels"][3]["skill"], "expert");
    // Collects the expert rounds in file order, so they can be compared with the study that played
    // the expert alone.
    nlohmann::json expert = nlohmann::json::array();
    double noviceSeconds = 0, expertSeconds = 0;
    for (auto& round : j["rounds"]) {
        if (round["skill"] == "expert") {
            expert.push_back(round);
            expertSeconds += round["seconds"].get<double>();
        } else {
            noviceSeconds += round["seconds"].get<double>();
        }
    }
    // Each round's dice depend on the seed, the level and the round only.
    EXPECT_EQ(expert, alone["rounds"]);
    // Reading, reacting and wandering take time.
    EXPECT_GT(noviceSeconds, expertSeconds);
    EXPECT_NE(r.out.find("novice"), std::string::npos) << r.out;
}

TEST(SimCommandLine, RefusesUnknownOrRepeatedSkills) {
    struct Case {
        const char* skills;
        const char* says;
    } cases[] = {{"wizard", "no skill model named \"wizard\""}, {"casual,casual", "given twice"}};
    // Both lists are refused while the command line is read, and the message must say which rule
    // was broken.
    for (auto& c : cases) {
        auto r = lexirun(std::string("sim --rounds 1 --levels 0 --skill ") + c.skills);
        EXPECT_EQ(r.status, 2) << c.skills << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

// A broken level is refused as an error before any round is played, never run out as a time-out.
TEST(SimErrors, ALevelThatDoesNotLoadIsAnErrorNotATimeOut) {
    const std::string tmpl = lxtest::makeTempDir("simbroken").string();
    fs::path root = tmpl;
    // Copies all the content so that the level broken below is the only thing wrong with it.
    fs::copy(LEXIRUN_SOURCE_DIR "/assets", root / "assets", fs::copy_options::recursive);
    // Cuts the JSON off inside its list. Level1 is the first level of the list, which is why level
    // 0 is asked for.
    std::ofstream(root / "assets/LevelPrefabs/Level1.json", std::ios::trunc) << "{\"objects\": [";
    auto r = lexirun("sim --levels 0 --rounds 2 --jobs 2 --content " + (root / "assets").string() +
                     " --json " + (root / "out.json").string());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("Level1"), std::string::npos) << r.out;
    // The word must not appear anywhere in the output, in a time-out report or elsewhere.
    EXPECT_EQ(r.out.find("time"), std::string::npos) << r.out;
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST_F(Sim, HtmlReportIsSelfContainedAndDrawsTheCharts) {
    ASSERT_EQ(whole_->status, 0) << whole_->out;
    auto r = lexirun("sim merge " + path("whole.json").string() + " --html " + path("report.html").string());
    ASSERT_EQ(r.status, 0) << r.out;
    std::string html = readFile(path("report.html"));
    ASSERT_FALSE(html.empty());
    // The page must open from disk without fetching anything, so links to web addresses, scripts
    // and style sheets are ruled out.
    EXPECT_EQ(html.find("http://"), std::string::npos);
    EXPECT_EQ(html.find("https://"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<link"), std::string::npos);
    EXPECT_NE(html.find("<svg"), std::string::npos);
    EXPECT_NE(html.find("<rect"), std::string::npos);
    EXPECT_NE(html.find("Win rate"), std::string::npos);
    // The curve with its interval band, and one histogram per level.
    EXPECT_NE(html.find("<polyline class=\"curve\""), std::string::npos);
    EXPECT_NE(html.find("<polygon class=\"band\""), std::string::npos);
    size_t hist = 0;
    // Each search starts one character after the last match, so every histogram is counted once.
    for (size_t at = html.find("class=\"hist\""); at != std::string::npos;
         at = html.find("class=\"hist\"", at + 1))
        ++hist;
    EXPECT_EQ(hist, 2u);
    EXPECT_NE(html.find("</html>"), std::string::npos);
}

} // namespace

TEST(SimCommandLine, ALevelThatCannotBeLoadedOrAnEmptyListIsAnErrorBeforeAnyRound) {
    const std::string tmpl = lxtest::makeTempDir("simcontent").string();
    fs::path root = fs::path(tmpl) / "content";
    fs::copy(LEXIRUN_SOURCE_DIR "/assets", root, fs::copy_options::recursive);
    auto list = nlohmann::json::parse(readFile(root / "data/LevelsData.json"));
    // Only level 0 is asked for, yet the broken entry at index 2 must stop the run, so the whole
    // list is checked first.
    list["levels"] = {"Level1", "Level2", "NoSuchLevel"};
    std::ofstream(root / "data/LevelsData.json") << list.dump();
    auto missing = lexirun("sim --rounds 1 --levels 0 --jobs 1 --content " + root.string());
    EXPECT_EQ(missing.status, 2) << missing.out;
    EXPECT_NE(missing.out.find("level 2 \"NoSuchLevel\" cannot be loaded"), std::string::npos) << missing.out;

    // An empty list has its own message, and no levels are named here because none could be valid.
    list["levels"] = nlohmann::json::array();
    std::ofstream(root / "data/LevelsData.json") << list.dump();
    auto empty = lexirun("sim --rounds 1 --jobs 1 --content " + root.string());
    EXPECT_EQ(empty.status, 2) << empty.out;
    EXPECT_NE(empty.out.find("the level list is empty"), std::string::npos) << empty.out;
    fs::remove_all(tmpl);
}

TEST_F(Sim, AFolderAWorkerKilledOutrightLeftIsClearedByTheNextRunAndNothingElseIs) {
    ASSERT_EQ(whole_->status, 0) << whole_->out;
    const fs::path tmp = path("stale-tmp");
    fs::create_directories(tmp);
    // Lists the bare names found in the temporary folder, whatever made them.
    auto workerDirs = [&] {
        std::set<std::string> names;
        for (auto& e : fs::directory_iterator(tmp))
            names.insert(e.path().filename());
        return names;
    };
    // A study killed outright, workers and all: nothing of it runs to tidy up.
    const std::string cmd = std::string(LEXIRUN_BINARY) + " " + kStudy + " --jobs 1";
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child becomes the leader of a new process group, so the negative pid in the kill below
    // reaches the study and its workers but not this test. TMPDIR sends their folders to the
    // private directory.
    if (pid == 0) {
        ::setpgid(0, 0);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        ::execl("/bin/sh", "sh", "-c", ("exec " + cmd + " >/dev/null 2>&1").c_str(), (char*)nullptr);
        ::_exit(127);
    }
    for (int i = 0; i < 1200 && workerDirs().empty(); ++i)
        ::usleep(10000);
    ::kill(-pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::set<std::string> killed = workerDirs();
    // One job means one worker, so exactly one folder must have been left.
    ASSERT_EQ(killed.size(), 1u) << "the killed worker's folder should be there to clear";

    // A pid no process has now, and one that is alive (ours).
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    // Waiting for the child removes its last trace, so its pid no longer names a process, not even
    // a finished one.
    ASSERT_EQ(::waitpid(gone, &status, 0), gone);
    const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
    const fs::path elsewhere = path("not-a-worker-folder");
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "keep") << "kept";
    // Something put into the temporary folder beforehand, with its kind and whether the next run
    // must remove it.
    struct Plant {
        std::string name;
        enum { Dir, File, Link, OthersDir } kind;
        bool cleared;
    };
    // Only a real folder named lexirun-sim-, a pid, a dash and six characters, whose pid is dead,
    // may go. The others each break one of these conditions; for example a1B2c3d has seven
    // characters.
    std::vector<Plant> plants = {
        {"lexirun-sim-" + dead + "-a1B2c3", Plant::Dir, true},
        {"lexirun-sim-" + alive + "-a1B2c3", Plant::Dir, false}, // still in use
        {"lexirun-sim-a1B2c3", Plant::Dir, false},               // no owner to ask
        {"lexirun-sim-" + dead + "-a1B2c3d", Plant::Dir, false}, // not of the workers' naming
        {"lexirun-simx" + dead + "-a1B2c3", Plant::Dir, false},  // nor this
        {"lexirun-sim-" + dead + "-f1l2e3", Plant::File, false}, // not a folder
        {"lexirun-sim-" + dead + "-l1n2k3", Plant::Link, false}, // a link is never followed
    };
    // Giving a folder to another user takes root's rights, so this case is left out for ordinary
    // users.
    if (::geteuid() == 0) plants.push_back({"lexirun-sim-" + dead + "-o1t2h3", Plant::OthersDir, false});
    for (const Plant& p : plants) {
        const fs::path at = tmp / p.name;
        if (p.kind == Plant::File) {
            std::ofstream(at) << "a file";
        } else if (p.kind == Plant::Link) {
            fs::create_directory_symlink(elsewhere, at);
        } else {
            fs::create_directories(at);
            // A file inside means that the folder cannot be cleared by removing an empty
            // directory.
            std::ofstream(at / "round.json") << "{}";
            if (p.kind == Plant::OthersDir) {
                ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
            }
        }
    }

    lxtest::RunSettings env;
    env.env = "TMPDIR=" + lxtest::shellQuote(tmp.string());
    // A small run in the same temporary folder, enough to trigger the clearing.
    lxtest::GameRun again = lxtest::runGame("sim --levels 0 --rounds 1 --seed 11 --jobs 1", env);
    ASSERT_EQ(again.status, 0) << again.err;
    const std::set<std::string> after = workerDirs();
    EXPECT_FALSE(after.count(*killed.begin())) << "the killed worker's folder is still there";
    for (const Plant& p : plants)
        EXPECT_EQ(after.count(p.name), p.cleared ? 0u : 1u) << p.name;
    EXPECT_TRUE(fs::exists(elsewhere / "keep")) << "a link's target was removed";
    // Exactly one plant is to be cleared, so all but one must remain. A folder left by the new
    // run, or the killed worker's, would raise the count.
    EXPECT_EQ(after.size(), plants.size() - 1) << "the new run left a folder of its own";
}
