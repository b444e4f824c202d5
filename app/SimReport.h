#pragma once
// Results of `lexirun sim`: per-round records, their per-level summary, and the three outputs.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace app::sim {

/// Rounds of one study at most (skills x levels x rounds per level): days of play on a cluster.
inline constexpr long long kMaxStudyRounds = 10'000'000;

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
    /// Share of the player's board filled when the round ended (0..1).
    double playerFilled = 0;
    long knockouts = 0;
    long cubesSpawned = 0;
    /// Seconds of the round during which some board needed a letter no cube in play showed.
    double starvedSeconds = 0;
    /// Knock-outs whose loser stood inside its own board's area.
    long knockoutsAtOwnBoard = 0;
    /// Knock-outs the player's runner dealt to a rival and suffered from one.
    long knockoutsGiven = 0, knockoutsTaken = 0;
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
    /// Share of the lost rounds in which the player had filled at least half of the board.
    double nearMissShare = 0;
    double meanSeconds = 0, medianSeconds = 0, p95Seconds = 0;
    double playerScore = 0, rivalScore = 0;
    double knockouts = 0, cubesSpawned = 0;
    /// Per round: mean starved seconds and knock-outs at one's own board.
    double starvedSeconds = 0, knockoutsAtOwnBoard = 0;
    /// Per round: knock-outs the player dealt and suffered.
    double knockoutsGiven = 0, knockoutsTaken = 0;
    /// Share of the rounds lost in under kFastLossSeconds.
    double fastLossShare = 0;
    int timedOut = 0, errors = 0;
};

/// A round lost in under this many game seconds counts as a fast loss.
constexpr double kFastLossSeconds = 10;

/// Per-level figures gathered one round at a time: all that the table, the summaries and the HTML
/// report need, without keeping the rounds (a round's length is the one figure kept per round).
class Tally {
  public:
    explicit Tally(std::vector<std::string> skills) : skills_(std::move(skills)) {}
    void add(const RoundRecord& r);
    /// In the study's order: by skill as asked for, then by level.
    std::vector<LevelSummary> summarize() const;
    /// Lengths of the rounds that played (no error) of a level, as summarize() lists it.
    const std::vector<double>& seconds(const std::string& skill, int level) const;
    size_t rounds() const { return rounds_; }

  private:
    struct Level {
        LevelSummary sum;
        std::vector<double> seconds;
    };
    std::vector<std::string> skills_;
    std::map<std::tuple<size_t, std::string, int>, Level> levels_;
    size_t rounds_ = 0;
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
    Tally tally() const;
    std::vector<LevelSummary> summarize() const;
    /// The JSON file's text, written a round at a time (its rounds are those of this study, its
    /// per-level figures those of `levels`), so a large study never sits in memory twice.
    std::string jsonText(const std::vector<LevelSummary>& levels, bool finished = true) const;
    /// A study from its file's fields and the rounds read from it, each checked to belong to it.
    static Study fromJson(const nlohmann::json& j, std::vector<RoundRecord> rounds);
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
/// The same from a tally of the study's rounds (`s` holds the rounds only when JSON is asked for).
int report(const Study& s, const Tally& t, const std::string& jsonOut, const std::string& htmlOut);
/// The table as text.
std::string table(const std::vector<LevelSummary>& levels);
/// A self-contained HTML page: the difficulty curve, round-length histograms and the table, in inline
/// SVG; the study gives the seed, skills and shard, the tally the figures.
std::string html(const Study& s, const Tally& t);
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
