#include "platform/services/SaveStore.h"

#include "platform/content/FileRead.h"
#include "platform/content/Limits.h"
#include "platform/core/Log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace lx {

namespace fs = std::filesystem;

namespace {
constexpr int kMaxDepth = 64;
}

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

void SaveStore::open(const fs::path& dataDir) {
    dir_ = dataDir;
    // A write cut short by a kill leaves its temporary file; the store itself is intact, so drop it.
    std::error_code ec;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (n.rfind("save.json.tmp-", 0) == 0 && n != "save.json.tmp-" + std::to_string(::getpid()))
            fs::remove(it->path(), ec);
    }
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
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    fs::path aside = dir_ / ("save.json.corrupt-" + std::to_string(stamp));
    fs::rename(f, aside, ec);
    log::warning("save file " + f.string() + " could not be read; moved aside to " + aside.string() +
                 " and starting fresh");
    data_ = nlohmann::json::object();
}

bool SaveStore::writeFile() {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    fs::path tmp = dir_ / ("save.json.tmp-" + std::to_string(::getpid()));
    std::string text = data_.dump(2);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t off = 0;
    bool ok = true;
    while (off < text.size()) {
        ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n <= 0) {
            ok = false;
            break;
        }
        off += static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), file().c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool SaveStore::hasKey(const std::string& key) const { return data_.contains(key); }

void SaveStore::save(const std::string& key, const nlohmann::json& record) {
    data_[key] = record;
    lastWriteOk_ = writeFile();
    if (!lastWriteOk_ && !warnedUnsaved_) {
        warnedUnsaved_ = true;
        log::warning("progress cannot be saved to " + dir_.string() + "; it is kept for this session only");
    }
}

const nlohmann::json& SaveStore::load(const std::string& key) const {
    auto it = data_.find(key);
    if (it == data_.end()) throw MissingKeyError("the save store holds no \"" + key + "\"");
    return *it;
}

} // namespace lx
