#pragma once
// The publisher's analytics facility: two calls behind an interface.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lx {

class AnalyticsSink {
  public:
    virtual ~AnalyticsSink() = default;
    /// A round started for the level label ("LEVEL0003").
    virtual void gameStarted(const std::string& levelLabel) = 0;
    /// A round finished.
    virtual void gameFinished(bool complete, double score, const std::string& levelLabel) = 0;
};

/// Appends one JSON object per line to analytics.jsonl in a directory. A line reaches the file
/// whole or not at all (one append of the whole line; a short write is cut off again), and a torn
/// last line left by a crash is dropped before the first line of a session is added.
class JsonLinesAnalytics : public AnalyticsSink {
  public:
    explicit JsonLinesAnalytics(std::filesystem::path dir) : dir_(std::move(dir)) {}
    void gameStarted(const std::string& levelLabel) override;
    void gameFinished(bool complete, double score, const std::string& levelLabel) override;
    /// Whether the last line reached the file.
    bool lastWriteOk() const { return !failing_; }

  private:
    void append(const std::string& line);
    std::filesystem::path dir_;
    bool tailChecked_ = false;
    bool failing_ = false;
};

/// Keeps calls in memory (tests, simulations).
class RecordingAnalytics : public AnalyticsSink {
  public:
    struct Call {
        std::string event; ///< "game_started" or "game_finished"
        std::string level;
        bool complete = false;
        double score = 0;
    };
    void gameStarted(const std::string& levelLabel) override {
        calls.push_back({"game_started", levelLabel});
    }
    void gameFinished(bool complete, double score, const std::string& levelLabel) override {
        calls.push_back({"game_finished", levelLabel, complete, score});
    }
    std::vector<Call> calls;
};

namespace analytics {
/// The installed sink (a JSON-lines sink in the data directory by default, set by the app).
AnalyticsSink& sink();
/// Replaces the sink; returns the previous one.
std::shared_ptr<AnalyticsSink> setSink(std::shared_ptr<AnalyticsSink> s);
} // namespace analytics

} // namespace lx
