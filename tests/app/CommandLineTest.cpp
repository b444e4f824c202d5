// Every command refuses a bad argument the same way: exit status 2, one short line on standard
// error naming the command, nothing on standard output, and nothing started.
#include "tests/support/RunGame.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct BadLine {
    const char* args;
    const char* prefix; // the command that complains
    const char* names;  // what the line must mention
};

const BadLine kBadLines[] = {
    {"--frames abc", "lexirun: ", "--frames"},
    {"--frames -3", "lexirun: ", "--frames"},
    {"--rounds 1.5", "lexirun: ", "--rounds"},
    {"--bogus", "lexirun: ", "--bogus"},
    {"--headless --frames 1 extra", "lexirun: ", "extra"},
    {"--seed 0x10", "lexirun: ", "--seed"},
    {"--time-frames -1", "lexirun: ", "--time-frames"},
    // Window options are checked by the command line as a whole, before any window opens.
    {"--width 5", "lexirun: ", "--width"},
    {"--height tall", "lexirun: ", "--height"},
    {"--volume 101", "lexirun: ", "--volume"},
    {"--headless --mute", "lexirun: ", "--mute"},
    {"--level 0", "lexirun: ", "--level"},
    {"--headless --level two", "lexirun: ", "--level"},
    {"author", "lexirun author: ", "--out"},
    {"author --out LevelPrefabs/X --size 3", "lexirun author: ", "--size"},
    {"author --out LevelPrefabs/X --seed -1", "lexirun author: ", "--seed"},
    {"sim --rounds 0", "lexirun sim: ", "--rounds"},
    {"sim --jobs many", "lexirun sim: ", "--jobs"},
    {"sim --shard 3/2", "lexirun sim: ", "--shard"},
    {"sim --frame-dt 1", "lexirun sim: ", "--frame-dt"},
    {"sim --levels x", "lexirun sim: ", "\"x\""},
    {"sim merge", "lexirun sim merge: ", "inputs"},
    {"sim merge /no/such/shard.json", "lexirun sim merge: ", "/no/such/shard.json"},
    {"check --content /no/such/dir", "lexirun check: ", "--content"},
    {"check stray", "lexirun check: ", "stray"},
    {"soak --rounds x", "lexirun soak: ", "--rounds"},
    {"soak --warmup -1", "lexirun soak: ", "--warmup"},
    {"soak --max-growth-mb lots", "lexirun soak: ", "--max-growth-mb"},
};

TEST(CommandLine, EveryCommandRefusesABadArgumentWithStatusTwoAndOneLine) {
    // Should a line slip through, the run it starts keeps away from the player's own progress.
    auto data = lxtest::makeTempDir("cli-data");
    lxtest::RunSettings s;
    s.env = "LEXIRUN_DATA_DIR=" + lxtest::shellQuote(data.string());
    s.timeoutSeconds = 30;
    s.leakChecks = false;
    for (const BadLine& c : kBadLines) {
        SCOPED_TRACE(c.args);
        lxtest::GameRun r = lxtest::runGame(c.args, s);
        EXPECT_EQ(r.status, 2);
        ASSERT_EQ(r.errLines().size(), 1u) << r.err;
        const std::string line = r.errLines()[0];
        EXPECT_EQ(line.rfind(c.prefix, 0), 0u) << line;
        EXPECT_NE(line.find(c.names), std::string::npos) << line;
        EXPECT_LT(line.size(), 160u) << line; // no range spelled out to the last digit of a double
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(data));
    std::filesystem::remove_all(data);
}

TEST(CommandLine, HelpIsNotAnError) {
    for (const char* args :
         {"--help", "author --help", "sim --help", "sim merge --help", "check --help", "soak --help"}) {
        SCOPED_TRACE(args);
        lxtest::GameRun r = lxtest::runGame(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("--"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST(CommandLine, VersionIsPrintedEveryWayItIsAskedFor) {
    for (const char* args : {"--version", "-V", "version"}) {
        SCOPED_TRACE(args);
        lxtest::GameRun r = lxtest::runGame(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("lexirun ", 0), 0u) << r.out;
        EXPECT_GT(r.out.size(), std::string("lexirun \n").size()) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST(CommandLine, LevelStartsThereAndBecomesTheProgress) {
    auto data = lxtest::makeTempDir("cli-level");
    lxtest::RunSettings s;
    s.env = "LEXIRUN_DATA_DIR=" + lxtest::shellQuote(data.string());
    lxtest::GameRun r = lxtest::runGame("--headless --frames 1 --level 3", s);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("label: LEVEL0002"), std::string::npos) << r.out;
    // The next launch carries on from there.
    r = lxtest::runGame("--headless --frames 1", s);
    EXPECT_NE(r.out.find("label: LEVEL0002"), std::string::npos) << r.out;
    std::filesystem::remove_all(data);
}

} // namespace
