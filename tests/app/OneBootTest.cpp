// Every front end boots through one routine: the same broken content or data directory gives the
// same problem, in the process and through the headless game, the soak and the window alike.
#include "app/Boot.h"
#include "tests/support/RunGame.h"
#include "tests/support/TestWorld.h"

#include "flow/GameConfig.h"
#include "flow/LevelLoader.h"
#include "platform/content/Content.h"
#include "platform/services/SaveStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Spoils a copy of the shipped content or the data directory in one way at a time and checks that
// app::boot reports the expected kind of problem, file and field. The same directories then go to
// the real executable as a headless game, a soak and a window, whose exit status and error text
// must agree with the problem found in the process. The fixture owns the scratch directories and
// restores the shared Content and SaveStore at the end. Only one process can hold the data
// directory's lock, so the test must let go of it before it starts another.
nlohmann::json readJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}
void writeText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// One case: what it does to a copy of the shipped content or to the data directory, and the
// problem every front end must report.
struct Case {
    const char* what;
    // Receives both directories after they were made afresh, so a spoiler may change or delete
    // anything in them.
    std::function<void(const fs::path& content, const fs::path& data)> spoil;
    app::BootFailure failure;
    // Empty when the problem is not tied to a content file or to one field in it.
    std::string file, field;
    /// The window plays on without the data directory's lock instead of stopping.
    bool windowPlays = false;
};

struct OneBoot : ::testing::Test {
    // The order of these members matters: content and data are built from scratch when the fixture
    // is constructed.
    fs::path scratch = lxtest::makeTempDir("one-boot");
    fs::path content = scratch / "content";
    fs::path data = scratch / "data";
    // Descriptor of the lock file a test holds itself, or -1 when there is none.
    int heldLock = -1;

    OneBoot() { fs::copy(LEXIRUN_CONTENT_DIR, content, fs::copy_options::recursive); }
    ~OneBoot() override {
        // Closing the descriptor also drops the flock taken through it.
        if (heldLock >= 0) ::close(heldLock);
        // Give the data directory's lock back and play the shipped content again.
        fs::path elsewhere = lxtest::makeTempDir("one-boot-store");
        lx::SaveStore::get().open(elsewhere);
        lx::Content::get().setRoot(LEXIRUN_CONTENT_DIR);
        fs::remove_all(elsewhere);
        fs::remove_all(scratch);
    }

    // Starts with a space so that it can be appended to other arguments. It reads the paths at the
    // time of the call, which matters because a case may point data elsewhere.
    std::string where() const {
        return " --data-dir " + lxtest::shellQuote(data.string()) + " --content " +
               lxtest::shellQuote(content.string());
    }

    // The routine itself, with the needs of a front end that stops on the problem.
    std::optional<app::BootProblem> bootHere(const app::BootNeeds& needs) {
        app::Options o;
        // The same seed as on most of the command lines below, so the boots start alike.
        o.seed = 3;
        o.dataDir = data.string();
        o.content = content.string();
        // A new world for every call keeps one failed boot from influencing the next.
        lx::World world;
        return app::boot(world, o, needs).problem;
    }
};

// Applies one change to the main configuration and writes it back, leaving the rest of the file
// valid so that the change is the only fault.
void spoilGameData(const fs::path& content, const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json j = readJson(content / "data/GameData.json");
    change(j);
    writeText(content / "data/GameData.json", j.dump());
}

} // namespace

TEST_F(OneBoot, EachBrokenBootGivesTheSameProblemThroughEveryFrontEnd) {
    const std::vector<Case> cases = {
        {"a configuration that is not JSON",
         [](const fs::path& c, const fs::path&) { writeText(c / "data/GameData.json", "{\"type\": "); },
         app::BootFailure::BrokenContent, "data/GameData.json", ""},
        {"a tuning field of the wrong type",
         [](const fs::path& c, const fs::path&) {
             spoilGameData(c, [](nlohmann::json& j) { j["config"]["speed"] = "fast"; });
         },
         app::BootFailure::BrokenContent, "data/GameData.json", "config.speed"},
        {"a missing cube template",
         [](const fs::path& c, const fs::path&) { fs::remove(c / "templates/LetterBlock.json"); },
         app::BootFailure::BrokenContent, "data/GameData.json", "config.letterBlockPrefab"},
        {"a missing carrier template every level uses",
         [](const fs::path& c, const fs::path&) { fs::remove(c / "templates/RunnerCarrier.json"); },
         app::BootFailure::LevelNotLoaded, "LevelPrefabs/Level1.json", "children[7].template"},
        {"a level whose answer is empty",
         [](const fs::path& c, const fs::path&) {
             nlohmann::json level = readJson(c / "LevelPrefabs/Level2.json");
             for (auto& comp : level["components"])
                 if (comp["type"] == "Level") comp["targetWord"] = "";
             writeText(c / "LevelPrefabs/Level2.json", level.dump());
         },
         app::BootFailure::LevelNotLoaded, "LevelPrefabs/Level2.json", "components[1](Level).targetWord"},
        {"a scene without a level loader",
         [](const fs::path& c, const fs::path&) {
             nlohmann::json flow = readJson(c / "templates/scene/Flow.json");
             auto& children = flow["children"];
             // Erasing moves the next child into this place, so the index steps back and the
             // loop's increment returns to it. At index 0 the unsigned value wraps round and the
             // increment brings it back to 0.
             for (size_t i = 0; i < children.size(); ++i)
                 if (children[i]["name"] == "LevelLoader") children.erase(i--);
             writeText(c / "templates/scene/Flow.json", flow.dump());
         },
         app::BootFailure::NoLevelLoader, "", ""},
        {"a data directory that cannot be made (a file stands in its way)",
         [](const fs::path&, const fs::path& d) {
             // Puts a plain file where a parent folder is needed. The loop then sets data to a
             // path below that file, where no directory can be made.
             writeText(d.parent_path() / "file", "");
             fs::remove_all(d);
         },
         app::BootFailure::DataDirLocked, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case changes this path, so it is set again for every case.
        data = scratch / "data";
        fs::remove_all(scratch);
        // Also creates scratch itself, which the recursive copy needs as an existing parent.
        fs::create_directories(data);
        fs::copy(LEXIRUN_CONTENT_DIR, content, fs::copy_options::recursive);
        c.spoil(content, data);
        if (c.failure == app::BootFailure::DataDirLocked) data = scratch / "file" / "data";

        // One boot has default needs and the other adds a callback that does nothing, to show that
        // such a difference does not change the problem reported.
        app::BootNeeds headlessNeeds, soakNeeds;
        soakNeeds.built = [](lx::World&) {};
        std::optional<app::BootProblem> p = bootHere(headlessNeeds);
        std::optional<app::BootProblem> again = bootHere(soakNeeds);
        // This process owned the data directory for a moment; the front ends' processes need it.
        lx::SaveStore::get().open(scratch / "store");
        if (!p) {
            ADD_FAILURE() << "the boot found nothing wrong";
            continue;
        }
        EXPECT_EQ(p->what, c.failure) << p->message;
        EXPECT_EQ(p->file, c.file) << p->message;
        EXPECT_EQ(p->field, c.field) << p->message;
        EXPECT_EQ(p->exitStatus, 2);
        // Compares the complete problems, message included, not just their kind.
        EXPECT_EQ(again, p);

        lxtest::GameRun headless = lxtest::runGame("--headless --frames 1 --seed 3" + where());
        lxtest::GameRun soak = lxtest::runGame("soak --rounds 1 --warmup 0 --seed 3" + where());
        // The drivers let the window run without a display or sound device.
        lxtest::RunSettings offscreen;
        offscreen.env = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";
        offscreen.leakChecks = false;
        const fs::path shot = scratch / "shot.png";
        lxtest::GameRun window = lxtest::runGame("--screenshot " + lxtest::shellQuote(shot.string()) +
                                                     " --frames 2 --seed 3" + where(),
                                                 offscreen);
        EXPECT_EQ(headless.status, p->exitStatus) << headless.err;
        EXPECT_NE(headless.err.find(p->message), std::string::npos) << headless.err;
        EXPECT_EQ(soak.status, p->exitStatus) << soak.err;
        EXPECT_NE(soak.err.find("lexirun soak: " + p->message), std::string::npos) << soak.err;
        // For an unusable data directory the window is expected to finish normally and still write
        // its picture.
        if (c.windowPlays) {
            EXPECT_EQ(window.status, 0) << window.err;
            EXPECT_TRUE(fs::exists(shot));
        } else {
            EXPECT_EQ(window.status, p->exitStatus) << window.err;
            EXPECT_NE(window.err.find("lexirun: " + p->message), std::string::npos) << window.err;
        }
    }
}

TEST_F(OneBoot, ADataDirectoryAnotherGameHoldsStopsTheHeadlessGameAndTheSoakButNotAGameThatPlaysUnsaved) {
    fs::create_directories(data);
    // A flock belongs to the open file, not to the process, so this descriptor conflicts even with
    // a boot in the same process. O_CLOEXEC keeps the executables started below from inheriting
    // it.
    heldLock = ::open((data / "lexirun.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(heldLock, 0);
    ASSERT_EQ(::flock(heldLock, LOCK_EX | LOCK_NB), 0);

    std::optional<app::BootProblem> p = bootHere({});
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->what, app::BootFailure::DataDirLocked);
    EXPECT_EQ(p->message, "another game is running with the data directory " + data.string());
    app::BootNeeds unsaved;
    // The lock is still held elsewhere, yet a front end that does not need to own the directory
    // must boot without a problem.
    unsaved.ownDataDir = false;
    EXPECT_EQ(bootHere(unsaved), std::nullopt);

    lxtest::GameRun headless = lxtest::runGame("--headless --frames 1" + where());
    EXPECT_EQ(headless.status, 2);
    EXPECT_NE(headless.err.find("lexirun: " + p->message), std::string::npos) << headless.err;
    lxtest::GameRun soak = lxtest::runGame("soak --rounds 1" + where());
    EXPECT_EQ(soak.status, 2);
    EXPECT_NE(soak.err.find("lexirun soak: " + p->message), std::string::npos) << soak.err;
}

TEST(BootProblemPlace, TheFileAndFieldAreReadFromWhereTheMessageNamesThem) {
    struct Row {
        std::string message, file, field;
    };
    // A file may stand behind a leading phrase, as in the Cat row. Text that follows the file but
    // is no path, such as "bad JSON", gives an empty field, and a lock file's path is not taken
    // for content.
    const std::vector<Row> rows = {
        {"data/GameData.json: config.speed: expected a number, found a text", "data/GameData.json",
         "config.speed"},
        {"level 1 \"Cat\" cannot be loaded: LevelPrefabs/Cat.json: "
         "children[2].components[0](WordArea).playerName: "
         "expected a text",
         "LevelPrefabs/Cat.json", "children[2].components[0](WordArea).playerName"},
        {"data/GameData.json: bad JSON: parse error", "data/GameData.json", ""},
        {"templates/Gone.json: file not found in the content root", "templates/Gone.json", ""},
        {"the scene has no LevelLoader", "", ""},
        {"cannot lock the data directory /x/y: /x/y/lexirun.lock Not a directory", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        auto [file, field] = app::whereInContent(r.message);
        EXPECT_EQ(file, r.file);
        EXPECT_EQ(field, r.field);
    }
}

TEST_F(OneBoot, ConfigurationThatAuthorsTheProgressStillLoadsAndTheSaveDecidesTheLevel) {
    spoilGameData(content, [](nlohmann::json& j) { j["currentUserData"] = {{"levelNo", 5}}; });
    app::Options o;
    o.dataDir = data.string();
    o.content = content.string();
    o.level = 2;
    lx::World world;
    app::Booted booted = app::boot(world, o, {});
    ASSERT_TRUE(booted.ok()) << booted.problem->message;
    // The option counts levels from 1 and the stored number from 0, so level 2 is stored as 1 and
    // loads Level2. The 5 written into the configuration has no effect.
    EXPECT_EQ(booted.config->currentUserData().levelNo, 1);
    EXPECT_EQ(booted.loader->loadedLevelName(), "Level2");
}
