#include "platform/services/SaveStore.h"

#include "platform/content/FileRead.h"
#include "platform/content/Limits.h"
#include "platform/core/Log.h"
#include "platform/services/DiskWrite.h"
#include "platform/services/FileWrite.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lx {

namespace fs = std::filesystem;

namespace {
constexpr int kMaxDepth = 64;

// Renames unless `to` exists (errno EEXIST then).
bool renameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
#else
    std::error_code ec;
    if (fs::exists(to, ec)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from, to) == 0;
#endif
}
} // namespace

SaveStore& SaveStore::get() {
    static SaveStore s;
    return s;
}

fs::path SaveStore::defaultDataDir() {
    if (const char* d = std::getenv("LEXIRUN_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && fs::path(x).is_absolute())
        return fs::path(x) / "lexirun";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "lexirun";
    return fs::path(".lexirun");
}

SaveStore::~SaveStore() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

void SaveStore::lock() {
    // The same directory again (a reload, the simulator's next round) keeps the lock this process holds.
    if (lockFd_ >= 0 && lockedDir_ == dir_) return;
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    lockedDir_.clear();
    otherInstance_ = false;
    lockProblem_.clear();
    std::error_code ec;
    fs::create_directories(dir_, ec);
    const fs::path lockFile = dir_ / "lexirun.lock";
    std::string why;
    int fd = disk::openRegular(lockFile, O_RDWR | O_CREAT, why);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid != ::geteuid()) {
        // Another user's lock is not ours to take: that user's game may be the one playing here.
        ::close(fd);
        fd = -1;
        why = "belongs to another user";
    }
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        why = errno == EWOULDBLOCK ? "" : std::strerror(errno);
        otherInstance_ = errno == EWOULDBLOCK;
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        // Failing closed: a game that cannot tell whether it is alone never writes beside another.
        if (otherInstance_) {
            lockProblem_ = "another game is running with the data directory " + dir_.string();
        } else {
            lockProblem_ =
                "cannot lock the data directory " + dir_.string() + ": " + lockFile.string() + " " + why;
        }
        log::warning(lockProblem_ + "; this one plays without saving");
        return;
    }
    lockFd_ = fd;
    lockedDir_ = dir_;
    // Only the owner of the directory writes there, so a temporary file left now is from a write
    // cut short by a kill; the file it was replacing is intact, so drop it.
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        for (const char* kept : {"save.json", "sound.json", "window.json"})
            if (n.rfind(std::string(kept) + ".tmp", 0) == 0) fs::remove(it->path(), ec);
    }
}

void SaveStore::open(const fs::path& dataDir) {
    dir_ = dataDir;
    lock();
    data_ = nlohmann::json::object();
    warnedUnsaved_ = false;
    lastWriteOk_ = true;
    readFile();
}

void SaveStore::readFile() {
    std::error_code ec;
    fs::path f = file();
    if (!fs::exists(f, ec)) return;
    // A save holds a few small records: anything huge, or a FIFO or device in its place, is not ours.
    FileRead in = readFileLimited(f, limits::kSaveFileBytes);
    const std::string& text = in.data;
    bool ok = false;
    if (in.ok()) {
        try {
            // Records are shallow; a deeply nested file would overflow the stack when written back.
            bool tooDeep = false;
            auto j =
                nlohmann::json::parse(text, [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                    if (depth > kMaxDepth) tooDeep = true;
                    return !tooDeep;
                });
            if (j.is_object() && !tooDeep) {
                data_ = std::move(j);
                ok = true;
            }
        } catch (const nlohmann::json::exception&) {
        }
    }
    if (ok) return;
    moveAside(f);
    data_ = nlohmann::json::object();
}

void SaveStore::moveAside(const fs::path& f) {
    if (!owner()) {
        log::warning("save file " + f.string() +
                     " could not be read; left in place for the game that owns it");
        return;
    }
    auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Never over an earlier backup: two unreadable files in one second keep both.
    std::string base = (dir_ / ("save.json.corrupt-" + std::to_string(stamp))).string();
    int err = 0;
    for (int n = 1; n <= 100; ++n) {
        std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        if (renameNoReplace(f.c_str(), aside.c_str())) {
            log::warning("save file " + f.string() + " could not be read; moved aside to " + aside +
                         " and starting fresh");
            return;
        }
        err = errno;
        if (err != EEXIST) break;
    }
    log::warning("save file " + f.string() + " could not be read and could not be moved aside (" +
                 std::strerror(err) + "); starting fresh, and the next save replaces it");
}

bool SaveStore::writeFile() {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    std::string why;
    // Never more than the store reads back: a record that big would lose every other one next launch.
    bool ok = disk::replaceFile(file(), data_.dump(2), limits::kSaveFileBytes, why, true);
    if (!ok) lastWriteProblem_ = why;
    return ok;
}

bool SaveStore::hasKey(const std::string& key) const {
    return data_.contains(key);
}

void SaveStore::save(const std::string& key, const nlohmann::json& record) {
    data_[key] = record;
    // The other game's file is not ours to replace; it said so when the store was opened.
    if (!owner()) {
        lastWriteOk_ = false;
        return;
    }
    lastWriteOk_ = writeFile();
    if (!lastWriteOk_ && !warnedUnsaved_) {
        warnedUnsaved_ = true;
        log::warning("progress cannot be saved to " + file().string() + " (" + lastWriteProblem_ +
                     "); it is kept for this session only");
    }
}

const nlohmann::json& SaveStore::load(const std::string& key) const {
    auto it = data_.find(key);
    if (it == data_.end()) throw MissingKeyError("the save store holds no \"" + key + "\"");
    return *it;
}

} // namespace lx
