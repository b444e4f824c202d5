// The data directory under several games at once, a full disk and files left by crashes.
#include "platform/core/Log.h"
#include "platform/services/Analytics.h"
#include "platform/services/DiskWrite.h"
#include "platform/services/SaveStore.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Matches the start of the name only, since temporary files and backups carry a varying ending
// after a fixed prefix.
int filesStartingWith(const fs::path& dir, const std::string& prefix) {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
}

// Counts over the log as it stands, so a test clears the log first to count only its own warnings.
int warningsWith(const std::string& text) {
    int n = 0;
    for (auto& l : lx::log::lines())
        if (l.level == lx::LogLevel::Warning && l.text.find(text) != std::string::npos) ++n;
    return n;
}

// Every line of the file is a JSON object; the file ends with a line break.
::testing::AssertionResult wholeJsonLines(const fs::path& file, size_t expectLines) {
    std::string text = slurp(file);
    // Checked before the lines are counted, because getline also returns a last line that has no
    // line break, and a cut that happened to leave valid JSON would pass.
    if (!text.empty() && text.back() != '\n') return ::testing::AssertionFailure() << "torn tail: " << text;
    std::istringstream in(text);
    size_t n = 0;
    for (std::string line; std::getline(in, line); ++n)
        if (!nlohmann::json::accept(line)) return ::testing::AssertionFailure() << "not JSON: " << line;
    if (n != expectLines) return ::testing::AssertionFailure() << n << " lines, expected " << expectLines;
    return ::testing::AssertionSuccess();
}

// A disk that takes `budget` more bytes, then reports itself full.
long g_budget = -1;
ssize_t fullDisk(int fd, const void* data, size_t size) {
    // A negative budget means no limit, which is the state outside a FullDisk block.
    if (g_budget < 0) return ::write(fd, data, size);
    if (g_budget == 0) {
        errno = ENOSPC;
        return -1;
    }
    // Writes what still fits and returns that count, as a real disk may. With 5 bytes left and a
    // line of 50, the first call returns 5 and the next one fails with ENOSPC, so the code under
    // test meets both a short write and an error.
    size_t n = std::min<size_t>(size, static_cast<size_t>(g_budget));
    g_budget -= static_cast<long>(n);
    return ::write(fd, data, n);
}

// Keeps the disk full for the length of a block. The destructor takes the hook out and lifts the
// limit, so writes after the block succeed again.
struct FullDisk {
    explicit FullDisk(long budget) {
        g_budget = budget;
        lx::disk::setWriteFunction(fullDisk);
    }
    ~FullDisk() {
        lx::disk::setWriteFunction(nullptr);
        g_budget = -1;
    }
};

// Another game's hold on a data directory.
struct OtherGame {
    int fd;
    explicit OtherGame(const fs::path& dir) {
        fs::create_directories(dir);
        // An flock belongs to the open file, not to the process, so a store in this same test
        // opening the lock file anew is kept out just as another game would be. LOCK_NB makes a
        // taken lock fail at once instead of waiting.
        fd = ::open((dir / "lexirun.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) ADD_FAILURE() << "cannot take the lock";
    }
    // Closing the only descriptor gives up the lock, so the end of the block stands for the other
    // game quitting.
    ~OtherGame() { ::close(fd); }
};

} // namespace

TEST(DataDir, ASecondGameReadsButNeverWritesMovesOrDeletesTheOwnersFiles) {
    lx::log::setEcho(false);
    auto dir = lxtest::makeTempDir("second");
    std::ofstream(dir / "save.json") << R"({"UserData": {"levelNo": 4}})";
    // A temporary file left in the folder: while the owner runs it may be in use and must stay,
    // and once the owner has gone it is a leftover to be deleted.
    std::ofstream(dir / "save.json.tmp-12345") << "the owner is writing this";
    {
        OtherGame owner(dir);
        lx::log::clear();
        lx::SaveStore store;
        store.open(dir);
        EXPECT_TRUE(store.otherInstance());
        EXPECT_EQ(warningsWith("another game is running with the data directory"), 1);
        EXPECT_EQ(store.load("UserData").at("levelNo"), 4);
        store.save("UserData", {{"levelNo", 5}});
        // The write is refused, yet the value stays in memory: load gives 5 while the file still
        // says 4.
        EXPECT_FALSE(store.lastWriteOk());
        EXPECT_EQ(store.load("UserData").at("levelNo"), 5); // kept for the session
        EXPECT_EQ(slurp(dir / "save.json"), R"({"UserData": {"levelNo": 4}})");
        EXPECT_TRUE(fs::exists(dir / "save.json.tmp-12345"));

        // An unreadable store is the owner's to move aside, not ours.
        std::ofstream(dir / "save.json") << "{broken";
        lx::SaveStore again;
        again.open(dir);
        EXPECT_TRUE(fs::exists(dir / "save.json"));
        EXPECT_EQ(filesStartingWith(dir, "save.json.corrupt-"), 0);
        EXPECT_EQ(warningsWith("left in place"), 1);
    }
    // Once the other game has gone, this one owns the directory and tidies up after crashes.
    std::ofstream(dir / "save.json") << R"({"UserData": {"levelNo": 4}})";
    {
        // The lock is free now, so this store becomes the owner, and the same temporary file that
        // had to stay before is removed on opening.
        lx::SaveStore store;
        store.open(dir);
        EXPECT_FALSE(store.otherInstance());
        EXPECT_FALSE(fs::exists(dir / "save.json.tmp-12345"));
        store.save("UserData", {{"levelNo", 6}});
        EXPECT_TRUE(store.lastWriteOk());
    }
    // A store that opens its own directory again (a reload, the next simulated round) keeps it.
    lx::SaveStore::get().open(dir);
    // A second descriptor for the lock file would be refused even within one process, so opening
    // again must not trip over the store's own hold and take it for another game.
    lx::SaveStore::get().open(dir);
    EXPECT_FALSE(lx::SaveStore::get().otherInstance());
    fs::remove_all(dir);
}

TEST(DataDir, UnreadableSavesInTheSameSecondKeepEveryBackup) {
    lx::log::setEcho(false);
    lx::log::clear();
    auto dir = lxtest::makeTempDir("backups");
    const std::string bad[] = {"{first", "{second", "{third"};
    for (auto& text : bad) {
        std::ofstream(dir / "save.json") << text;
        // Destroyed at the end of each turn, so the next store does not meet a folder that is
        // still held. Opening moves the broken file aside, and each backup needs a name of its own
        // even when the clock has not moved on.
        lx::SaveStore store;
        store.open(dir);
        EXPECT_FALSE(fs::exists(dir / "save.json"));
    }
    std::vector<std::string> kept;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("save.json.corrupt-", 0) == 0) kept.push_back(slurp(e.path()));
    // A directory is listed in no fixed order, so the texts are sorted before they are compared.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, std::vector<std::string>({"{first", "{second", "{third"}));
    EXPECT_EQ(warningsWith("moved aside to"), 3);
    fs::remove_all(dir);
}

TEST(DataDir, AFullDiskLeavesThePreviousSaveWholeAndNoTemporaryFile) {
    lx::log::setEcho(false);
    lx::log::clear();
    auto dir = lxtest::makeTempDir("fullsave");
    lx::SaveStore store;
    store.open(dir);
    store.save("UserData", {{"levelNo", 1}});
    const std::string before = slurp(dir / "save.json");
    // The disk fails before the first byte, after one byte, and part of the way through: even
    // without spaces the saved text, {"UserData":{"levelNo":2}}, is 26 bytes, more than the 20
    // allowed.
    for (long budget : {0L, 1L, 20L}) {
        SCOPED_TRACE(budget);
        FullDisk full(budget);
        store.save("UserData", {{"levelNo", 2}});
        EXPECT_FALSE(store.lastWriteOk());
        EXPECT_EQ(slurp(dir / "save.json"), before);
        EXPECT_EQ(filesStartingWith(dir, "save.json.tmp-"), 0);
    }
    // Three saves failed but one warning was logged, as no save succeeded between them.
    EXPECT_EQ(warningsWith("cannot be saved"), 1);
    store.save("UserData", {{"levelNo", 3}});
    EXPECT_TRUE(store.lastWriteOk());
    fs::remove_all(dir);
}

TEST(DataDir, AnalyticsLinesGoInWholeOrNotAtAllAndAFailureIsWarnedOncePerSpell) {
    lx::log::setEcho(false);
    lx::log::clear();
    auto dir = lxtest::makeTempDir("analytics");
    const fs::path file = dir / "analytics.jsonl";
    lx::JsonLinesAnalytics sink(dir);
    sink.gameStarted("LEVEL0000");
    for (long budget : {0L, 1L, 30L}) { // nothing, one byte, most of a line
        FullDisk full(budget);
        sink.gameFinished(true, 43, "LEVEL0000");
        EXPECT_FALSE(sink.lastWriteOk());
    }
    // Only the line written before the disk filled up is there; the 1 and 30 bytes that did get
    // through were taken out again.
    EXPECT_TRUE(wholeJsonLines(file, 1));
    EXPECT_EQ(warningsWith("analytics cannot be written"), 1);
    sink.gameStarted("LEVEL0001");
    EXPECT_TRUE(sink.lastWriteOk());
    {
        // Room for 5 bytes, so the line starts and cannot be finished. The file must still hold
        // just the two whole lines for LEVEL0000 and LEVEL0001.
        FullDisk full(5);
        sink.gameStarted("LEVEL0002");
    }
    EXPECT_EQ(warningsWith("analytics cannot be written"), 2); // failing again after a success
    EXPECT_TRUE(wholeJsonLines(file, 2));
    fs::remove_all(dir);
}

TEST(DataDir, ATornAnalyticsLineFromACrashIsDroppedNotGluedToTheNextOne) {
    const std::string whole = R"({"event":"game_started","level":"LEVEL0000"})"
                              "\n";
    const std::string torn = R"({"event":"game_fini)";
    struct Case {
        const char* what;
        std::string before;
        // The whole lines already there plus the new one: two whole lines and a torn one give 3, a
        // torn line alone gives 1.
        size_t linesAfter;
    } cases[] = {
        {"a torn line after whole ones", whole + whole + torn, 3},
        {"only a torn line", torn, 1},
        {"whole lines only", whole, 2},
        {"an empty file", "", 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto dir = lxtest::makeTempDir("torn");
        std::ofstream(dir / "analytics.jsonl", std::ios::binary) << c.before;
        lx::JsonLinesAnalytics sink(dir);
        sink.gameStarted("LEVEL0001");
        EXPECT_TRUE(wholeJsonLines(dir / "analytics.jsonl", c.linesAfter));
        fs::remove_all(dir);
    }
}

TEST(DataDir, AnAnalyticsTailThatIsNotOursIsNeitherSearchedToItsStartNorCut) {
    lx::log::setEcho(false);
    const std::string whole = R"({"event":"game_started","level":"LEVEL0000"})"
                              "\n";
    // Far longer than any line the game writes, with no line break: ended, kept, appended after.
    {
        lx::log::clear();
        auto dir = lxtest::makeTempDir("long-tail");
        // 200 << 10 is 204800 bytes without a line break. The torn-line rule would drop them, but
        // a tail this long is kept, and a line break is added so that the new event starts on its
        // own line.
        const std::string before = whole + std::string(200 << 10, 'x');
        std::ofstream(dir / "analytics.jsonl", std::ios::binary) << before;
        lx::JsonLinesAnalytics sink(dir);
        sink.gameStarted("LEVEL0001");
        EXPECT_TRUE(sink.lastWriteOk());
        std::ifstream f(dir / "analytics.jsonl", std::ios::binary);
        std::string after((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // More than the old text and one line break, so something was really appended. ASSERT
        // stops here because the checks below index into the text by the old size.
        ASSERT_GT(after.size(), before.size() + 1);
        EXPECT_EQ(after.substr(0, before.size() + 1), before + "\n");
        EXPECT_NE(after.find("LEVEL0001", before.size()), std::string::npos);
        EXPECT_EQ(after.back(), '\n');
        fs::remove_all(dir);
    }
    // A sparse file of 8 GiB: refused from its size at once, warned, left as it was.
    {
        lx::log::clear();
        auto dir = lxtest::makeTempDir("huge-tail");
        const fs::path file = dir / "analytics.jsonl";
        { std::ofstream(file, std::ios::binary) << whole; }
        // Growing a file with truncate writes no data, so the test needs no 8 GiB of disk. The LL
        // matters, since 8 << 30 does not fit a 32-bit int.
        ASSERT_EQ(::truncate(file.c_str(), 8LL << 30), 0);
        lx::JsonLinesAnalytics sink(dir);
        sink.gameStarted("LEVEL0001");
        EXPECT_FALSE(sink.lastWriteOk());
        EXPECT_EQ(warningsWith("analytics cannot be written"), 1);
        EXPECT_EQ(fs::file_size(file), 8ULL << 30);
        fs::remove_all(dir);
    }
}

TEST(DataDir, AFifoInPlaceOfTheAnalyticsFileIsAWarningNotAHang) {
    lx::log::setEcho(false);
    lx::log::clear();
    auto dir = lxtest::makeTempDir("fifo");
    // Opening a fifo for writing normally waits until someone reads from it. Nobody does here, so
    // a plain open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "analytics.jsonl").c_str(), 0644), 0);
    lx::JsonLinesAnalytics sink(dir);
    sink.gameStarted("LEVEL0000");
    EXPECT_FALSE(sink.lastWriteOk());
    EXPECT_EQ(warningsWith("analytics cannot be written"), 1);
    fs::remove_all(dir);
}
