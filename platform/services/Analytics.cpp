#include "platform/services/Analytics.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <fstream>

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

void JsonLinesAnalytics::append(const std::string& line) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    std::ofstream out(dir_ / "analytics.jsonl", std::ios::app);
    if (out) out << line << '\n';
}

void JsonLinesAnalytics::gameStarted(const std::string& level) {
    nlohmann::json j{{"event", "game_started"}, {"level", level}, {"time", utcNow()}};
    append(j.dump());
}

void JsonLinesAnalytics::gameFinished(bool complete, double score, const std::string& level) {
    nlohmann::json j{{"event", "game_finished"}, {"level", level}, {"complete", complete}, {"score", score},
                     {"time", utcNow()}};
    append(j.dump());
}

namespace analytics {
AnalyticsSink& sink() { return *current(); }
std::shared_ptr<AnalyticsSink> setSink(std::shared_ptr<AnalyticsSink> s) {
    auto old = current();
    current() = s ? std::move(s) : std::make_shared<NullAnalytics>();
    return old;
}
} // namespace analytics

} // namespace lx
