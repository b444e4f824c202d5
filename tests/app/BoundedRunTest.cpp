// The game and its simulator started with files and arguments no player should give them:
// each refuses at once instead of hanging, growing or running for ever.
#include "tests/support/RunGame.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string err;
};

// The time limit turns a hang into a failure instead of a stuck suite.
Outcome lexirun(const std::string& args, const fs::path&) {
    lxtest::RunSettings s;
    s.timeoutSeconds = 30;
    s.leakChecks = false;
    lxtest::GameRun run = lxtest::runGame(args, s);
    return {run.status, run.err};
}

struct BoundedRun : ::testing::Test {
    fs::path scratch = lxtest::makeTempDir("bounded-run");
    ~BoundedRun() override { fs::remove_all(scratch); }
};

} // namespace

TEST_F(BoundedRun, FrameDurationsOutsideAThousandthToATenthOfASecondAreRefused) {
    const std::string data = " --data-dir " + (scratch / "data").string();
    for (const char* dt : {"1e-30", "0.0009", "0", "-0.01", "0.11", "3", "nan", "inf"}) {
        SCOPED_TRACE(dt);
        Outcome game = lexirun(std::string("--headless --frames 1 --frame-dt ") + dt + data, scratch);
        EXPECT_EQ(game.status, 2);
        EXPECT_NE(game.err.find("--frame-dt must be between 0.001 and 0.1 seconds"), std::string::npos)
            << game.err;
        Outcome sim = lexirun(std::string("sim --levels 0 --rounds 1 --jobs 1 --frame-dt ") + dt, scratch);
        EXPECT_EQ(sim.status, 2);
        EXPECT_NE(sim.err.find("--frame-dt must be between"), std::string::npos) << sim.err;
    }
    for (const char* dt : {"0.001", "0.1"}) {
        SCOPED_TRACE(dt);
        EXPECT_EQ(lexirun(std::string("--headless --frames 1 --frame-dt ") + dt + data, scratch).status, 0);
    }
}

TEST_F(BoundedRun, TheWindowStartsAtOnceWhenItsSaveAndSettingsAreAFifoOrADevice) {
    fs::path data = scratch / "data";
    fs::create_directories(data);
    ASSERT_EQ(::mkfifo((data / "window.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((data / "window.json.tmp").c_str(), 0600), 0); // where the size is written at exit
    fs::create_symlink("/dev/zero", data / "save.json");
    Outcome r = lexirun("--frames 2 --data-dir " + data.string(), scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("could not be read"), std::string::npos) << r.err;
    // The device was never read: the link to it is what moved aside.
    int links = 0;
    for (auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().rfind("save.json.corrupt-", 0) == 0) links += e.is_symlink();
    EXPECT_EQ(links, 1);
}
