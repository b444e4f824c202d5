// The save store under real faults: a process killed while it saves, and a data directory
// that cannot be written (a file in its place, read-only, full).
#include "flow/GameConfig.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/services/SaveStore.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Note {
    std::int32_t done; // 0: about to save n, 1: saved n
    std::int32_t n;
};

std::int32_t storedLevel(const fs::path& dir) {
    lx::SaveStore store;
    store.open(dir);
    return store.load("UserData").at("levelNo").get<std::int32_t>();
}

int filesStartingWith(const fs::path& dir, const std::string& prefix) {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
}

// Saves increasing level numbers forever, telling the parent before and after each save.
[[noreturn]] void saveForever(const fs::path& dir, int fd) {
    lx::log::setEcho(false);
    lx::SaveStore store;
    store.open(dir);
    std::int32_t n = store.load("UserData").at("levelNo").get<std::int32_t>();
    for (;;) {
        ++n;
        Note a{0, n};
        if (::write(fd, &a, sizeof a) != sizeof a) ::_exit(3);
        store.save("UserData", {{"levelNo", n}});
        Note b{1, n};
        if (::write(fd, &b, sizeof b) != sizeof b) ::_exit(3);
    }
}

} // namespace

TEST(SaveCrash, AKillAtAnyMomentLeavesThePreviousOrTheNewLevelNumber) {
    // On tmpfs where there is one: a kill waits for a disk fsync to finish, which would make
    // hundreds of kills take many seconds without changing what they prove.
    fs::path dir;
    if (fs::is_directory("/dev/shm")) {
        dir = fs::path("/dev/shm") / ("lexirun-savecrash-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    } else {
        dir = lxtest::makeTempDir("savecrash");
    }
    {
        lx::SaveStore seed;
        seed.open(dir);
        seed.save("UserData", {{"levelNo", 0}});
    }
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> wait(0, 3000); // microseconds after the child's first save starts
    // LEXIRUN_SAVECRASH_KILLS asks for a longer run (the figures quoted in reports use 600).
    const char* asked = std::getenv("LEXIRUN_SAVECRASH_KILLS");
    const int kKills = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 300;
    int midWrite = 0;
    std::int32_t level = 0;
    for (int i = 0; i < kKills; ++i) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            saveForever(dir, fds[1]);
        }
        ::close(fds[1]);
        Note note{};
        ASSERT_EQ(::read(fds[0], &note, sizeof note), static_cast<ssize_t>(sizeof note))
            << "child did not start";
        std::int32_t started = note.n, saved = level;
        ::usleep(static_cast<useconds_t>(wait(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own";
        while (::read(fds[0], &note, sizeof note) == static_cast<ssize_t>(sizeof note))
            (note.done ? saved : started) = note.n;
        ::close(fds[0]);

        std::string tmp = "save.json.tmp-" + std::to_string(pid) + "-";
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(tmp, 0) == 0) {
                ++midWrite;
                fs::remove(e.path());
            }
        std::int32_t now = storedLevel(dir);
        ASSERT_TRUE(now == saved || now == started)
            << "kill " << i << ": store holds " << now << ", expected " << saved << " or " << started;
        level = now;
    }
    EXPECT_EQ(filesStartingWith(dir, "save.json.corrupt-"), 0) << "a kill left an unreadable store";
    EXPECT_GT(midWrite, 0) << "no kill landed inside a write; the test proves nothing";
    EXPECT_GT(level, 0);
    std::printf("[ SaveCrash ] %d kills survived, %d of them in the middle of a write, level reached %d\n",
                kKills, midWrite, level);
    fs::remove_all(dir);
}

namespace {

// Boots the project's game on a store that cannot be written, advances the level twice and
// says what went wrong (empty: the game went on, warned once, and kept the progress).
std::string playWithoutSaving(const fs::path& dir, std::int32_t start) {
    lxtest::TestWorld tw;
    lx::log::clear();
    lx::SaveStore::get().open(dir);
    tw.boot();
    tw.step(5);
    auto data = lx::Content::get().load<Orvix::SOCodes::GameConfig>("GameData");
    if (!data->LevelGo()) return "no level was loaded";
    if (data->currentUserData.levelNo != start)
        return "booted at level " + std::to_string(data->currentUserData.levelNo);
    data->levelsData->LevelNo(start + 1);
    data->levelsData->LevelNo(start + 2);
    if (data->levelsData->LevelNo() != start + 2) return "the progress was not kept for the session";
    if (lx::SaveStore::get().lastWriteOk()) return "a failed write was reported as written";
    int warnings = 0;
    for (auto& l : lx::log::lines())
        // Said once: when the directory cannot even be locked, or at the first failed write.
        if (l.text.find("cannot be saved") != std::string::npos ||
            l.text.find("plays without saving") != std::string::npos)
            ++warnings;
    if (warnings != 1) return std::to_string(warnings) + " warnings that progress cannot be saved";
    for (auto& l : lx::log::lines())
        if (l.level == lx::LogLevel::Error) return "error logged: " + l.text;
    return "";
}

// Runs `body` in a child process; its text (empty on success) comes back through a pipe.
std::string inChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string r;
        try {
            r = body();
        } catch (const std::exception& e) {
            r = std::string("exception: ") + e.what();
        }
        if (!r.empty() && ::write(fds[1], r.data(), r.size()) < 0) ::_exit(2);
        ::_exit(r.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "child died with signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0 && out.empty()) return "child failed";
    return out;
}

void writeSave(const fs::path& dir, std::int32_t level) {
    std::ofstream(dir / "save.json") << nlohmann::json{{"UserData", {{"levelNo", level}}}}.dump();
}

// The unprivileged user a root run drops to, so that permissions apply.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNobodyGroup = 65534;

bool dropRoot() {
    return ::geteuid() != 0 || (::setgid(kNobodyGroup) == 0 && ::setuid(kNobody) == 0);
}

// Whether the unprivileged user can get into `dir` and read the game's content.
bool nobodyReaches(const fs::path& dir) {
    return inChild([&] {
               if (!dropRoot()) return std::string("cannot drop root");
               if (::access(dir.c_str(), X_OK) != 0) return std::string("no way in");
               const fs::path data = fs::path(LEXIRUN_CONTENT_DIR) / "data/GameData.json";
               if (::access(data.c_str(), R_OK) != 0) return std::string("content unreadable");
               return std::string();
           }) == "";
}

// A scratch folder of our own the unprivileged user can get into, with a temporary folder of its
// own inside: TMPDIR may be one only root can enter, so /tmp and /var/tmp are tried after it.
// Empty, with `why` said, when there is none.
fs::path scratchForNobody(std::string& why) {
    std::vector<fs::path> places{fs::temp_directory_path(), "/tmp", "/var/tmp"};
    for (const fs::path& place : places) {
        std::string tmpl = (place / "lexirun-nobody-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) continue;
        fs::path dir = tmpl;
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::create_directories(dir / "tmp");
        if (::geteuid() == 0 && ::chown((dir / "tmp").c_str(), kNobody, kNobodyGroup) != 0) {
            fs::remove_all(dir);
            continue;
        }
        if (nobodyReaches(dir)) return dir;
        fs::remove_all(dir);
    }
    why = "no temporary folder (TMPDIR, /tmp, /var/tmp) or no content the unprivileged user (uid " +
          std::to_string(kNobody) + ") can reach";
    return {};
}

} // namespace

TEST(SaveCrash, WithoutAWritableDataDirectoryTheGameGoesOnWarnsOnceAndKeepsProgressForTheSession) {
    auto base = lxtest::makeTempDir("unwritable");
    // Temporary folders are their owner's alone; the child below that drops root must reach it.
    fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);

    // A file where the data directory should be: nothing can be created there.
    fs::path notADir = base / "data";
    std::ofstream(notADir) << "not a directory";
    EXPECT_EQ(inChild([&] { return playWithoutSaving(notADir, 0); }), "") << "data directory is a file";

    // Read-only, with progress already in it (root ignores permissions, so the child drops them
    // and needs a folder it can reach).
    std::string why;
    fs::path reachable = ::geteuid() == 0 ? scratchForNobody(why) : base;
    if (!reachable.empty()) {
        fs::path ro = reachable / "readonly";
        fs::create_directories(ro);
        writeSave(ro, 4);
        fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        EXPECT_EQ(inChild([&] {
                      if (!dropRoot()) return std::string("cannot drop root");
                      if (reachable != base) ::setenv("TMPDIR", (reachable / "tmp").c_str(), 1);
                      return playWithoutSaving(ro, 4);
                  }),
                  "")
            << "read-only data directory";
        fs::permissions(ro, fs::perms::owner_all);
        EXPECT_EQ(storedLevel(ro), 4);
        if (reachable != base) fs::remove_all(reachable);
    }

    // Full: no file may grow past a few bytes (the signal would kill us; the write fails instead).
    fs::path full = base / "full";
    fs::create_directories(full);
    writeSave(full, 7);
    EXPECT_EQ(inChild([&] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  rlimit lim{16, 16};
                  if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return std::string("setrlimit failed");
                  return playWithoutSaving(full, 7);
              }),
              "")
        << "full data directory";
    EXPECT_EQ(storedLevel(full), 7) << "a failed write damaged the old store";
    EXPECT_EQ(filesStartingWith(full, "save.json.tmp-"), 0) << "a failed write left its temporary file";

    fs::remove_all(base);
    if (reachable.empty()) GTEST_SKIP() << "the read-only data directory case was not run: " << why;
}
