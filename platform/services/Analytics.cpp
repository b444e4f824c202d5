#include "platform/services/Analytics.h"

#include "platform/content/FileRead.h"
#include "platform/content/Limits.h"
#include "platform/core/Log.h"
#include "platform/services/DiskWrite.h"
#include "platform/services/FileWrite.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lx {

namespace {
std::string utcNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

class NullAnalytics : public AnalyticsSink {
  public:
    void gameStarted(const std::string&) override {}
    void gameFinished(bool, double, const std::string&) override {}
};

std::shared_ptr<AnalyticsSink>& current() {
    static std::shared_ptr<AnalyticsSink> s = std::make_shared<NullAnalytics>();
    return s;
}
} // namespace

namespace {
// A torn line is never longer than the longest line the game writes; past this much without a line
// break the tail is not one of ours, and it is ended rather than searched or cut.
constexpr off_t kTailScan = 64 << 10;

// Length of the file up to and including its last line break within the last kTailScan bytes;
// -1 when there is none there.
off_t wholeLinesEnd(int fd, off_t size) {
    char buf[4096];
    const off_t floor = size > kTailScan ? size - kTailScan : 0;
    for (off_t end = size; end > floor;) {
        off_t start =
            end - floor > static_cast<off_t>(sizeof buf) ? end - static_cast<off_t>(sizeof buf) : floor;
        ssize_t n = ::pread(fd, buf, static_cast<size_t>(end - start), start);
        if (n <= 0) return size; // unreadable: leave it as it is
        for (ssize_t i = n; i > 0; --i)
            if (buf[i - 1] == '\n') return start + i;
        end = start;
    }
    return floor == 0 ? 0 : -1;
}
} // namespace

void JsonLinesAnalytics::append(const std::string& line) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    std::string text = line + '\n';
    const std::filesystem::path file = dir_ / "analytics.jsonl";
    // Never through a link, never into a FIFO or a device put in the file's place.
    std::string why;
    int fd = disk::openRegular(file, O_RDWR | O_APPEND | O_CREAT, why);
    bool ok = fd >= 0;
    struct stat st {};
    if (ok && ::fstat(fd, &st) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok && static_cast<unsigned long long>(st.st_size) + text.size() > limits::kAnalyticsFileBytes) {
        ok = false;
        why = "it has reached the limit of " + sizeText(limits::kAnalyticsFileBytes);
    }
    if (ok && !tailChecked_) {
        // A line torn by a crash would be glued onto this one; cut it off first.
        off_t keep = wholeLinesEnd(fd, st.st_size);
        if (keep < 0)
            text.insert(text.begin(), '\n'); // a long tail that is not ours: end it, keep it
        else if (keep < st.st_size && ::ftruncate(fd, keep) == 0)
            st.st_size = keep;
        tailChecked_ = true;
    }
    if (ok && !disk::writeAll(fd, text.data(), text.size())) {
        ok = false;
        why = std::strerror(errno);
        // Part of the line may have gone in: take it out again so the file stays whole lines.
        (void)::ftruncate(fd, st.st_size);
    }
    if (fd >= 0) ::close(fd);
    if (!ok && !failing_)
        log::warning("analytics cannot be written to " + file.string() + " (" + why +
                     "); rounds are not recorded until it can");
    failing_ = !ok;
}

void JsonLinesAnalytics::gameStarted(const std::string& level) {
    nlohmann::json j{{"event", "game_started"}, {"level", level}, {"time", utcNow()}};
    append(j.dump());
}

void JsonLinesAnalytics::gameFinished(bool complete, double score, const std::string& level) {
    nlohmann::json j{{"event", "game_finished"},
                     {"level", level},
                     {"complete", complete},
                     {"score", score},
                     {"time", utcNow()}};
    append(j.dump());
}

namespace analytics {
AnalyticsSink& sink() {
    return *current();
}
std::shared_ptr<AnalyticsSink> setSink(std::shared_ptr<AnalyticsSink> s) {
    auto old = current();
    current() = s ? std::move(s) : std::make_shared<NullAnalytics>();
    return old;
}
} // namespace analytics

} // namespace lx
