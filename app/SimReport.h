#pragma once
// Results of `lexirun sim`: per-round records, their per-level summary, and the three outputs.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace app::sim {

/// One simulated round.
struct RoundRecord {
    /// Skill model of the simulated player.
    std::string skill = "expert";
    int level = 0;
    int round = 0;
    std::string levelName;
    bool win = false;
    bool timedOut = false;
    /// Seconds of game time from the start to the end of the round.
    double seconds = 0;
    int playerScore = 0;
    int rivalScore = 0;
    long knockouts = 0;
    long cubesSpawned = 0;
    std::string error;
};

nlohmann::json toJson(const RoundRecord& r);
RoundRecord fromJson(const nlohmann::json& j);

/// Figures of one level over its rounds.
struct LevelSummary {
    std::string skill;
    int level = 0;
    std::string name;
    int rounds = 0;
    int wins = 0;
    double winRate = 0;
    /// 95% interval of the win rate (Wilson score interval).
    double winLow = 0, winHigh = 1;
    double meanSeconds = 0, medianSeconds = 0, p95Seconds = 0;
    double playerScore = 0, rivalScore = 0;
    double knockouts = 0, cubesSpawned = 0;
    int timedOut = 0, errors = 0;
};

/// A whole study (or one shard of it).
struct Study {
    uint64_t seed = 0;
    int roundsPerLevel = 0;
    std::string shard = "1/1";
    /// Skill models in the order they were asked for.
    std::vector<std::string> skills{"expert"};
    /// Seconds of game time per frame, and the names of the level list played (empty in files
    /// written before they were kept); shards of one study agree on both.
    double frameDt = 0;
    std::vector<std::string> levelList;
    std::vector<RoundRecord> rounds;
    void sort();
    std::vector<LevelSummary> summarize() const;
    nlohmann::json toJson() const;
    static Study fromJson(const nlohmann::json& j);
};

/// Reads a result file (a bounded regular file); false with `why` set. An unfinished one (from a
/// stopped run) is refused unless `unfinishedOk`.
bool readStudy(const std::string& file, Study& s, std::string& why, bool unfinishedOk = false);
/// Writes a study's results as JSON, marked unfinished when `finished` is false.
bool writeStudy(const std::string& file, const Study& s, bool finished, std::string& why);

/// The 95% Wilson score interval of `wins` out of `n` (0..1 when n is 0).
std::pair<double, double> wilson(int wins, int n);

/// `text` with control characters (C0, DEL, C1) replaced by "?": names from files reach the terminal.
std::string printable(const std::string& text);

/// Reads "K/N" (digits only, 1 <= K <= N); false for anything else.
bool parseShard(const std::string& text, int& k, int& n);

/// Prints the table and writes the JSON and HTML outputs that were asked for; returns the exit status.
int report(const Study& s, const std::string& jsonOut, const std::string& htmlOut);
/// The table as text.
std::string table(const std::vector<LevelSummary>& levels);
/// A self-contained HTML page: the difficulty curve, round-length histograms and the table, in inline SVG.
std::string html(const Study& s);
/// `lexirun sim merge A.json B.json ... [--json OUT] [--html OUT]`.
int runMerge(const std::vector<std::string>& args);

/// A progress bar on a terminal, a plain line per finished level otherwise (standard error).
class Progress {
  public:
    /// `unitLevels`: the level of every round that will come in.
    explicit Progress(const std::vector<int>& unitLevels);
    void done(const RoundRecord& r);
    void finish();

  private:
    void draw();
    size_t total_, done_ = 0;
    bool tty_;
    std::map<int, size_t> expected_, seen_;
};

} // namespace app::sim
