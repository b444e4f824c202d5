// Every file the game writes, with something planted at its name: a link to a file elsewhere, a
// dangling link, a FIFO, a folder. Through the real commands: nothing is written through a link,
// nothing waits on a FIFO, and the lock fails closed.
#include "tests/support/RunGame.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

enum class Plant { LinkOut, Dangling, Fifo, Folder };
const char* plantName(Plant p) {
    switch (p) {
    case Plant::LinkOut:
        return "a link to a file elsewhere";
    case Plant::Dangling:
        return "a dangling link";
    case Plant::Fifo:
        return "a FIFO";
    case Plant::Folder:
        return "a folder";
    }
    return "";
}

struct WrittenFiles : ::testing::Test {
    fs::path scratch = lxtest::makeTempDir("written-files");
    fs::path data = scratch / "data";
    fs::path outside = scratch / "outside.txt";
    const std::string kept = "the player's own file";
    ~WrittenFiles() override { fs::remove_all(scratch); }

    void plant(const fs::path& at, Plant p) {
        fs::create_directories(at.parent_path());
        std::ofstream(outside) << kept;
        switch (p) {
        case Plant::LinkOut:
            fs::create_symlink(outside, at);
            break;
        case Plant::Dangling:
            fs::create_symlink(scratch / "nowhere" / "file", at);
            break;
        case Plant::Fifo:
            ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
            break;
        case Plant::Folder:
            fs::create_directories(at / "inside");
            break;
        }
    }
    // What was planted is still there, as it was (or moved aside whole, as an unreadable save is),
    // and the file elsewhere is untouched.
    void expectUntouched(fs::path at, Plant p) {
        EXPECT_EQ(slurp(outside), kept);
        for (auto& e : fs::directory_iterator(at.parent_path()))
            if (e.path().filename().string().rfind(at.filename().string() + ".corrupt-", 0) == 0)
                at = e.path();
        auto type = fs::symlink_status(at).type();
        switch (p) {
        case Plant::LinkOut:
        case Plant::Dangling:
            EXPECT_EQ(type, fs::file_type::symlink);
            break;
        case Plant::Fifo:
            EXPECT_EQ(type, fs::file_type::fifo);
            break;
        case Plant::Folder:
            EXPECT_EQ(type, fs::file_type::directory);
            break;
        }
        EXPECT_FALSE(fs::exists(scratch / "nowhere"));
    }
    lxtest::GameRun run(const std::string& args, const std::string& env = "") {
        lxtest::RunSettings s;
        s.timeoutSeconds = 60; // a hang on a FIFO becomes a failure
        s.leakChecks = false;
        s.env = env;
        return lxtest::runGame(args, s);
    }
    std::string dataArg() const { return " --data-dir " + lxtest::shellQuote(data.string()); }
};

const Plant kAll[] = {Plant::LinkOut, Plant::Dangling, Plant::Fifo, Plant::Folder};

} // namespace

TEST_F(WrittenFiles, ALockThatCannotBeTakenStopsAHeadlessGameBeforeItWritesAnything) {
    for (Plant p : kAll) {
        SCOPED_TRACE(plantName(p));
        fs::remove_all(data);
        plant(data / "lexirun.lock", p);
        auto r = run("--headless --frames 30" + dataArg());
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("cannot lock the data directory"), std::string::npos) << r.err;
        expectUntouched(data / "lexirun.lock", p);
        EXPECT_FALSE(fs::exists(data / "save.json"));
        EXPECT_FALSE(fs::exists(data / "analytics.jsonl"));
    }
}

TEST_F(WrittenFiles, AWindowWithoutTheLockPlaysButSavesNothing) {
    plant(data / "lexirun.lock", Plant::Dangling);
    auto r = run("--frames 60 --volume 30" + dataArg(), "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("plays without saving"), std::string::npos) << r.err;
    for (const char* f : {"save.json", "analytics.jsonl", "sound.json", "window.json"})
        EXPECT_FALSE(fs::exists(data / f)) << f;
}

TEST_F(WrittenFiles, SavesAnalyticsAndSettingsAreNeverWrittenThroughWhatStandsAtTheirName) {
    // The round ends within the frames, so progress and both analytics lines are written.
    const std::string round = "--headless --autoplay --rounds 1 --frames 20000" + dataArg();
    const std::string window = "--frames 60 --volume 30" + dataArg();
    const std::string windowEnv = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";
    struct Case {
        const char* file;
        std::string args, env;
    } cases[] = {
        {"save.json", round, ""},
        {"analytics.jsonl", round, ""},
        {"sound.json", window, windowEnv},
    };
    for (auto& c : cases)
        for (Plant p : kAll) {
            SCOPED_TRACE(std::string(c.file) + " as " + plantName(p));
            fs::remove_all(data);
            plant(data / c.file, p);
            auto r = run(c.args, c.env);
            EXPECT_FALSE(r.crashed()) << r.err;
            EXPECT_EQ(r.status, 0) << r.err;
            expectUntouched(data / c.file, p);
        }
}

TEST_F(WrittenFiles, ScreenshotsAreRefusedAtALinkAFifoOrAFolder) {
    for (Plant p : kAll) {
        SCOPED_TRACE(plantName(p));
        fs::remove_all(data);
        fs::path shot = scratch / "shot.png";
        fs::remove_all(shot);
        plant(shot, p);
        auto r = run("--headless --frames 5 --screenshot " + lxtest::shellQuote(shot.string()) + dataArg());
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("refused"), std::string::npos) << r.err;
        expectUntouched(shot, p);
    }
    // The pictures of a run with no display are written the same way.
    fs::remove_all(data);
    plant(data / "menu.png", Plant::Fifo);
    auto r =
        run("" + dataArg(), "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(r.status, 1) << r.err;
    expectUntouched(data / "menu.png", Plant::Fifo);
}

TEST_F(WrittenFiles, EmojiPicturesRefuseWhatStandsAtAPictureNameWithOneLine) {
    // Every emoji the shipped content names; the first one's picture is where things are planted.
    fs::path out = scratch / "emoji";
    auto first = run("emoji-pictures " + lxtest::shellQuote(out.string()));
    ASSERT_EQ(first.status, 0) << first.err;
    fs::path victim;
    for (auto& e : fs::directory_iterator(out))
        if (victim.empty() || e.path() < victim) victim = e.path();
    ASSERT_FALSE(victim.empty());
    for (Plant p : kAll) {
        SCOPED_TRACE(plantName(p));
        fs::remove_all(victim);
        plant(victim, p);
        auto r = run("emoji-pictures " + lxtest::shellQuote(out.string()));
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.errLines().size(), 1u) << r.err;
        expectUntouched(victim, p);
    }
    // A content folder that cannot be read, or a content file that is a FIFO: one line, status 2.
    fs::path content = scratch / "content";
    fs::create_directories(content / "locked");
    fs::permissions(content / "locked", fs::perms::none);
    auto r = run("emoji-pictures " + lxtest::shellQuote(out.string()) + " --content " +
                 lxtest::shellQuote(content.string()));
    fs::permissions(content / "locked", fs::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.errLines().size(), 1u) << r.err;
    }
    ASSERT_EQ(::mkfifo((content / "pipe.json").c_str(), 0600), 0);
    r = run("emoji-pictures " + lxtest::shellQuote(out.string()) + " --content " +
            lxtest::shellQuote(content.string()));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.errLines().size(), 1u) << r.err;
    // A bad command line is one line and status 2 as well.
    r = run("emoji-pictures");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.errLines().size(), 1u) << r.err;
}
