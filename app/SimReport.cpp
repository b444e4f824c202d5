/*
 * Turns played round records into per-level statistics and writes them as a console table, JSON
 * and an HTML page with inline SVG charts. A study's rounds are folded one at a time into a tally,
 * which holds running sums; summaries are computed from it on demand and feed the outputs. Result
 * files are read back with range checks, so later code can index by level and round without
 * checking again. Merging reads each shard file in turn, holds it to the first file's settings,
 * and adds its rounds to one shared tally. Progress output goes to stderr, apart from the results
 * on stdout.
 */
#include "app/SimReport.h"
#include "app/Cli.h"
#include "flow/LevelsData.h"
#include "platform/content/FileRead.h"
#include "platform/services/FileWrite.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <unistd.h>

namespace app::sim {

// The keys must match those read by fromJson, since result files are written with one and read
// back with the other.
nlohmann::json toJson(const RoundRecord& r) {
    nlohmann::json j{{"skill", r.skill},
                     {"level", r.level},
                     {"round", r.round},
                     {"levelName", r.levelName},
                     {"win", r.win},
                     {"timedOut", r.timedOut},
                     {"seconds", r.seconds},
                     {"playerScore", r.playerScore},
                     {"rivalScore", r.rivalScore},
                     {"playerFilled", r.playerFilled},
                     {"knockouts", r.knockouts},
                     {"cubesSpawned", r.cubesSpawned},
                     {"starvedSeconds", r.starvedSeconds},
                     {"knockoutsAtOwnBoard", r.knockoutsAtOwnBoard},
                     {"knockoutsGiven", r.knockoutsGiven},
                     {"knockoutsTaken", r.knockoutsTaken}};
    // The key appears only for a failed round; on reading, a missing key gives an empty string,
    // which Tally::add takes as a round that was played.
    if (!r.error.empty()) j["error"] = r.error;
    return j;
}

namespace {
// A whole number of the field's range; out-of-range values are refused, never wrapped.
template <class T> T whole(const nlohmann::json& j, const char* key, long long lo, long long hi) {
    // A missing key throws from at(), so every field read through this helper is required unless
    // the caller tests contains() first.
    const nlohmann::json& v = j.at(key);
    std::string where = std::string("\"") + key + "\"";
    if (!v.is_number_integer()) throw std::out_of_range(where + " is not a whole number");
    // A number read as unsigned (any non-negative one) is checked against both ends too.
    if (v.is_number_unsigned()
            ? (v.get<unsigned long long>() > static_cast<unsigned long long>(hi) ||
               (lo > 0 && v.get<unsigned long long>() < static_cast<unsigned long long>(lo)))
            : (v.get<long long>() < lo || v.get<long long>() > hi))
        throw std::out_of_range(where + " is " + v.dump() + ", outside " + std::to_string(lo) + ".." +
                                std::to_string(hi));
    return static_cast<T>(v.get<long long>());
}
// Kept as long long so that one signature of whole() serves both int and long fields.
constexpr long long kIntMax = std::numeric_limits<int>::max();
constexpr long long kLongMax = std::numeric_limits<long>::max();
} // namespace

// Throws on a missing required field, a wrong type or a value out of range; readStudy turns that
// into a message. Fields read with value() or behind contains() are optional and fall back to a
// default.
RoundRecord fromJson(const nlohmann::json& j) {
    RoundRecord r;
    // A record without a skill counts as an expert round.
    r.skill = j.value("skill", std::string("expert"));
    r.level = whole<int>(j, "level", 0, kIntMax);
    r.round = whole<int>(j, "round", 0, kIntMax);
    r.levelName = j.value("levelName", std::string());
    r.win = j.at("win").get<bool>();
    r.timedOut = j.value("timedOut", false);
    r.seconds = j.at("seconds").get<double>();
    // The finiteness test is needed besides the sign test, because NaN compares false with
    // everything and would pass r.seconds < 0.
    if (!std::isfinite(r.seconds) || r.seconds < 0)
        throw std::out_of_range("\"seconds\" is " + j.at("seconds").dump() + ", not a duration");
    r.playerScore = whole<int>(j, "playerScore", 0, kIntMax);
    r.rivalScore = whole<int>(j, "rivalScore", 0, kIntMax);
    r.playerFilled = j.value("playerFilled", 0.0);
    // The default of 0.0 passes this test, so the at() in the message runs only when the key is
    // present.
    if (!std::isfinite(r.playerFilled) || r.playerFilled < 0 || r.playerFilled > 1)
        throw std::out_of_range("\"playerFilled\" is " + j.at("playerFilled").dump() + ", not a share");
    r.knockouts = whole<long>(j, "knockouts", 0, kLongMax);
    r.cubesSpawned = whole<long>(j, "cubesSpawned", 0, kLongMax);
    // Shards written before these figures existed read as 0.
    if (j.contains("starvedSeconds")) {
        r.starvedSeconds = j.at("starvedSeconds").get<double>();
        // Depends on r.seconds having been read and checked above. One second of slack is allowed:
        // a round of 30 s accepts up to 31 s of starved time.
        if (!std::isfinite(r.starvedSeconds) || r.starvedSeconds < 0 || r.starvedSeconds > r.seconds + 1)
            throw std::out_of_range("\"starvedSeconds\" is " + j.at("starvedSeconds").dump() +
                                    ", not a duration within the round");
    }
    if (j.contains("knockoutsAtOwnBoard"))
        r.knockoutsAtOwnBoard = whole<long>(j, "knockoutsAtOwnBoard", 0, kLongMax);
    if (j.contains("knockoutsGiven")) r.knockoutsGiven = whole<long>(j, "knockoutsGiven", 0, kLongMax);
    if (j.contains("knockoutsTaken")) r.knockoutsTaken = whole<long>(j, "knockoutsTaken", 0, kLongMax);
    r.error = j.value("error", std::string());
    return r;
}

// Replaces control characters, newline and tab included, with '?' so that text from a file can be
// printed on a terminal. Other UTF-8 bytes pass through unchanged.
std::string printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Compared as unsigned, because where char is signed, a byte of 0x80 or more would be
        // negative and look like a control character below 0x20.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            out += '?';
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            out += '?'; // U+0080..U+009F, which some terminals obey as escapes
            // Skips the second byte of the pair, so the two bytes 0xc2 0x85 become a single '?'.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Parses "k/n" with 1 <= k <= n, so "2/4" gives k = 2 and n = 4, while "0/4", "5/4" and "2/" are
// refused. The outputs are written only on success. A second slash fails too, because it lands in
// the part after the first one and is not a digit.
bool parseShard(const std::string& text, int& k, int& n) {
    auto slash = text.find('/');
    if (slash == std::string::npos) return false;
    auto number = [](std::string_view digits, int& out) {
        // Nine digits give at most 999999999, which fits an int, so std::stoi below cannot
        // overflow.
        if (digits.empty() || digits.size() > 9) return false;
        for (char c : digits)
            if (c < '0' || c > '9') return false;
        out = std::stoi(std::string(digits));
        return true;
    };
    std::string_view t(text);
    int kk = 0, nn = 0;
    if (!number(t.substr(0, slash), kk) || !number(t.substr(slash + 1), nn)) return false;
    if (nn < 1 || kk < 1 || kk > nn) return false;
    k = kk;
    n = nn;
    return true;
}

// Position of a skill in the study's order (unknown ones last, by name).
static size_t skillRank(const std::vector<std::string>& skills, const std::string& skill) {
    auto it = std::find(skills.begin(), skills.end(), skill);
    // Every unknown skill gets the same rank, skills.size(), so callers that must tell unknown
    // skills apart compare the name as well.
    return static_cast<size_t>(it - skills.begin());
}

// Orders by the study's own skill order, then level, then round. With the skills {"novice",
// "expert"}, novice comes first although it is later in the alphabet.
void Study::sort() {
    std::stable_sort(rounds.begin(), rounds.end(), [this](const RoundRecord& a, const RoundRecord& b) {
        // The ranks need names of their own, since std::tie binds references and cannot take
        // temporaries.
        size_t ka = skillRank(skills, a.skill), kb = skillRank(skills, b.skill);
        return std::tie(ka, a.skill, a.level, a.round) < std::tie(kb, b.skill, b.level, b.round);
    });
}

std::pair<double, double> wilson(int wins, int n) {
    // With no rounds nothing is known of the rate, so the interval is the whole range; this also
    // avoids dividing by zero.
    if (n <= 0) return {0.0, 1.0};
    const double z = 1.959963984540054, nn = n, p = wins / nn;
    double centre = (p + z * z / (2 * nn)) / (1 + z * z / nn);
    double half = z / (1 + z * z / nn) * std::sqrt(p * (1 - p) / nn + z * z / (4 * nn * nn));
    // Rounding can carry an end slightly past 0 or 1, so both are clamped.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Takes the values by copy because it sorts them, leaving the caller's order alone. An empty list
// gives 0.
static double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank: the smallest value with at least p of the rounds at or below it.
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
    // The clamp keeps the 1-based rank inside the list. With 10 values, p = 0.95 gives ceil(9.5) =
    // 10, the largest, and p = 0.5 gives the fifth smallest rather than an average of the middle
    // two.
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

void Tally::add(const RoundRecord& r) {
    // Counts failed rounds too, unlike the per-level count below, so the total can exceed the sum
    // of the levels' rounds.
    ++rounds_;
    // Creates the entry on first sight. The name stays in the key beside the rank because unknown
    // skills share one rank.
    Level& l = levels_[{skillRank(skills_, r.skill), r.skill, r.level}];
    LevelSummary& s = l.sum;
    // Done before the error check, so a level whose rounds all failed still shows up under its
    // skill and number.
    if (s.skill.empty()) {
        s.skill = r.skill;
        s.level = r.level;
    }
    // A failed round adds to errors and nothing else, which keeps it out of every rate, mean and
    // percentile.
    if (!r.error.empty()) {
        ++s.errors;
        return;
    }
    if (s.name.empty()) s.name = r.levelName;
    ++s.rounds;
    if (r.timedOut) ++s.timedOut;
    if (r.win) ++s.wins;
    // The single lengths are kept because percentiles and histograms cannot be had from a sum.
    l.seconds.push_back(r.seconds);
    // From here on the mean fields of the summary hold plain sums; only summarize() divides them.
    s.meanSeconds += r.seconds;
    s.playerScore += r.playerScore;
    s.rivalScore += r.rivalScore;
    s.knockouts += static_cast<double>(r.knockouts);
    s.cubesSpawned += static_cast<double>(r.cubesSpawned);
    s.starvedSeconds += r.starvedSeconds;
    s.knockoutsAtOwnBoard += static_cast<double>(r.knockoutsAtOwnBoard);
    s.knockoutsGiven += static_cast<double>(r.knockoutsGiven);
    s.knockoutsTaken += static_cast<double>(r.knockoutsTaken);
    // A round that ran out of time is not a fast loss, even when it is short.
    if (!r.win && !r.timedOut && r.seconds < kFastLossSeconds)
        s.fastLossShare += 1; // a count until summarized
    // A near miss: lost with at least half of one's own board filled (a count until summarized).
    if (!r.win && 2 * r.playerFilled >= 1 - 1e-9) s.nearMissShare += 1;
}

// Works on a copy of each level's sums, so the tally is unchanged and may be added to and
// summarized again.
std::vector<LevelSummary> Tally::summarize() const {
    std::vector<LevelSummary> out;
    out.reserve(levels_.size());
    for (auto& [key, l] : levels_) {
        LevelSummary s = l.sum; // sums so far
        const int played = s.rounds;
        // Set outside the played test, so a level with only failed rounds gets the interval 0..1
        // instead of a false certainty.
        std::tie(s.winLow, s.winHigh) = wilson(s.wins, played);
        if (played > 0) {
            s.winRate = static_cast<double>(s.wins) / played;
            // The share is of lost rounds, not of all: with 10 played, 6 won and 1 near miss it is
            // 1 / 4 = 0.25. When every round was won there is no loss to divide by and the share
            // is 0.
            s.nearMissShare = played > s.wins ? s.nearMissShare / (played - s.wins) : 0;
            s.meanSeconds /= played;
            s.medianSeconds = percentile(l.seconds, 0.5);
            s.p95Seconds = percentile(l.seconds, 0.95);
            s.playerScore /= played;
            s.rivalScore /= played;
            s.knockouts /= played;
            s.cubesSpawned /= played;
            s.starvedSeconds /= played;
            s.knockoutsAtOwnBoard /= played;
            s.knockoutsGiven /= played;
            s.knockoutsTaken /= played;
            // Unlike the near misses, this share is of all rounds played.
            s.fastLossShare /= played;
        }
        out.push_back(s);
    }
    return out;
}

// The lengths of a level's played rounds, in the order they were added. The reference points into
// the tally, so it must not be used once the tally is gone.
const std::vector<double>& Tally::seconds(const std::string& skill, int level) const {
    // Static, so that the reference returned for an unknown skill or level stays valid after the
    // call.
    static const std::vector<double> none;
    auto it = levels_.find({skillRank(skills_, skill), skill, level});
    return it == levels_.end() ? none : it->second.seconds;
}

// Builds a new tally from the rounds held in memory on each call. A study whose rounds were not
// kept gives an empty one, so such callers must carry their own tally.
Tally Study::tally() const {
    Tally t(skills);
    for (auto& r : rounds)
        t.add(r);
    return t;
}

std::vector<LevelSummary> Study::summarize() const {
    return tally().summarize();
}

namespace {
nlohmann::json levelsJson(const std::vector<LevelSummary>& sums) {
    // Created explicitly as an array, so that no levels are written as an empty list and not as
    // null.
    nlohmann::json levels = nlohmann::json::array();
    for (auto& s : sums)
        levels.push_back(
            {{"skill", s.skill},
             {"level", s.level},
             {"name", s.name},
             {"rounds", s.rounds},
             {"wins", s.wins},
             {"winRate", s.winRate},
             {"winInterval", {s.winLow, s.winHigh}},
             {"nearMissShare", s.nearMissShare},
             {"seconds", {{"mean", s.meanSeconds}, {"median", s.medianSeconds}, {"p95", s.p95Seconds}}},
             {"starvedSeconds", s.starvedSeconds},
             {"knockoutsAtOwnBoard", s.knockoutsAtOwnBoard},
             {"fastLossShare", s.fastLossShare},
             {"playerScore", s.playerScore},
             {"rivalScore", s.rivalScore},
             {"knockouts", s.knockouts},
             {"knockoutsGiven", s.knockoutsGiven},
             {"knockoutsTaken", s.knockoutsTaken},
             {"cubesSpawned", s.cubesSpawned},
             {"timedOut", s.timedOut},
             {"errors", s.errors}});
    return levels;
}
} // namespace

// Builds the head with the JSON library and appends the rounds by hand, one compact object a line,
// so the whole round list is never built as a JSON document. The summaries come from the caller,
// who may have them already.
std::string Study::jsonText(const std::vector<LevelSummary>& levels, bool finished) const {
    nlohmann::json head{{"seed", seed},
                        {"roundsPerLevel", roundsPerLevel},
                        {"shard", shard},
                        {"skills", skills},
                        {"levels", levelsJson(levels)}};
    // Optional settings are written only when set; when reading, a missing key leaves the field at
    // its default.
    if (frameDt > 0) head["frameDt"] = frameDt;
    if (!levelList.empty()) head["levelList"] = levelList;
    // readStudy refuses a file with this mark unless its caller accepts unfinished results.
    if (!finished) head["unfinished"] = true;
    // The head without its closing brace, then the rounds one a line.
    std::string text = head.dump(1);
    // An indented dump of a non-empty object ends in a newline and a brace. Cutting exactly those
    // two characters lets the next key follow after a comma, so a change of the dump's layout must
    // change this too.
    text.resize(text.size() - 2); // "\n}"
    text += ",\n \"rounds\": [";
    for (size_t i = 0; i < rounds.size(); ++i) {
        // The comma goes before each round but the first, since JSON allows none after the last.
        text += i ? ",\n  " : "\n  ";
        text += sim::toJson(rounds[i]).dump();
    }
    text += rounds.empty() ? "]\n}\n" : "\n ]\n}\n";
    return text;
}

// Checks the head and then each round against it. The rounds arrive already read, so the document
// needs only its "rounds" key to be a list, whose content is not looked at. Throws on the first
// problem.
Study Study::fromJson(const nlohmann::json& j, std::vector<RoundRecord> rounds) {
    Study s;
    const nlohmann::json& seed = j.at("seed");
    // The whole 64-bit unsigned range is allowed, which whole() cannot express because its bounds
    // are signed. The second half accepts a non-negative number that is stored as signed.
    if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<long long>() >= 0))
        throw std::out_of_range("\"seed\" is " + seed.dump() + ", not a seed (0.." +
                                std::to_string(std::numeric_limits<uint64_t>::max()) + ")");
    s.seed = seed.get<uint64_t>();
    // At least one round is required, and Merge relies on that: it takes an empty bit list as one
    // not yet set up.
    s.roundsPerLevel = whole<int>(j, "roundsPerLevel", 1, kMaxStudyRounds);
    // A file that names no shard counts as a whole study.
    s.shard = j.value("shard", std::string("1/1"));
    if (j.contains("skills")) s.skills = j.at("skills").get<std::vector<std::string>>();
    if (j.contains("frameDt")) {
        s.frameDt = j.at("frameDt").get<double>();
        // Written as a negated range test, so that NaN is refused as well.
        if (!(s.frameDt >= 0.001 && s.frameDt <= 0.1))
            throw std::out_of_range("\"frameDt\" is " + j.at("frameDt").dump() + ", outside 0.001..0.1");
    }
    if (j.contains("levelList")) s.levelList = j.at("levelList").get<std::vector<std::string>>();
    if (s.levelList.size() > Orvix::SOCodes::kMaxLevels)
        throw std::out_of_range("\"levelList\" holds more than " +
                                std::to_string(Orvix::SOCodes::kMaxLevels) + " levels");
    // Every round must belong to this study: a known skill, a level of the list, a round number
    // below the rounds per level.
    const long long levelCount = s.levelList.empty() ? static_cast<long long>(Orvix::SOCodes::kMaxLevels)
                                                     : static_cast<long long>(s.levelList.size());
    if (!j.at("rounds").is_array()) throw std::out_of_range("\"rounds\" is not a list");
    for (RoundRecord& rec : rounds) {
        // Guarantees that skillRank finds a real position for each round of a study that was read
        // from a file.
        if (std::find(s.skills.begin(), s.skills.end(), rec.skill) == s.skills.end())
            throw std::out_of_range("a round of skill \"" + printable(rec.skill) +
                                    "\", which the study has not");
        // Only the upper end needs a test, since the record's own reader refused negative numbers.
        // Levels count from 0, so a list of 40 levels allows 0..39.
        if (rec.level >= levelCount)
            throw std::out_of_range("a round of level " + std::to_string(rec.level) +
                                    ", past the level list");
        // Merge uses the round number as an index into a list of roundsPerLevel bits, so this
        // bound must hold before the rounds get there.
        if (rec.round >= s.roundsPerLevel)
            throw std::out_of_range("round " + std::to_string(rec.round) + ", past the " +
                                    std::to_string(s.roundsPerLevel) + " rounds per level");
        s.rounds.push_back(std::move(rec));
    }
    return s;
}

// Lays out the summaries as fixed-width text. The widths in the header format and the row format
// have to be changed together or the columns drift apart. Levels are shown from 0 here, while the
// HTML report shows them from 1.
std::string table(const std::vector<LevelSummary>& levels) {
    std::ostringstream o;
    char line[256];
    std::snprintf(line, sizeof line,
                  "%-7s %-6s %-14s %6s %6s %13s %8s %8s %8s %7s %7s %6s %6s %6s %8s %7s %6s %6s %6s\n",
                  "skill", "level", "name", "rounds", "win%", "95% interval", "mean s", "median", "p95 s",
                  "player", "rivals", "KOs", "cubes", "near%", "starved", "homeKO", "fast%", "KOgive",
                  "KOtake");
    o << line;
    for (auto& s : levels) {
        // The precisions in %-7.7s and %-14.14s cut long names so that they cannot push the later
        // columns aside. Names pass through printable() because they may come from a file.
        std::snprintf(line, sizeof line,
                      "%-7.7s %-6d %-14.14s %6d %5.1f%% %5.1f%%-%5.1f%% %8.1f %8.1f %8.1f %7.1f %7.1f %6.2f "
                      "%6.1f %5.1f%% %8.2f %7.2f %5.1f%% %6.2f %6.2f\n",
                      printable(s.skill).c_str(), s.level, printable(s.name).c_str(), s.rounds,
                      100.0 * s.winRate, 100.0 * s.winLow, 100.0 * s.winHigh, s.meanSeconds, s.medianSeconds,
                      s.p95Seconds, s.playerScore, s.rivalScore, s.knockouts, s.cubesSpawned,
                      100.0 * s.nearMissShare, s.starvedSeconds, s.knockoutsAtOwnBoard,
                      100.0 * s.fastLossShare, s.knockoutsGiven, s.knockoutsTaken);
        o << line;
        // The extra line appears only when there is something to tell, as these rounds would
        // otherwise go unnoticed in the row above.
        if (s.timedOut || s.errors) {
            std::snprintf(line, sizeof line, "       (%d rounds ran out of time, %d failed)\n", s.timedOut,
                          s.errors);
            o << line;
        }
    }
    return o.str();
}

// Escapes text for HTML in a single pass, so the ampersand that begins an inserted entity is not
// escaped a second time.
static std::string escape(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
        case '<':
            o += "&lt;";
            break;
        case '>':
            o += "&gt;";
            break;
        case '&':
            o += "&amp;";
            break;
        case '"':
            o += "&quot;";
            break;
        default:
            o += c;
        }
    }
    return o;
}

// Three skills have fixed colours; others take one by their position i, repeating after four.
// Callers must therefore pass the same position for a skill in each chart, which holds as long as
// the charts take their skill order from the same summaries.
static const char* skillColour(size_t i, const std::string& skill) {
    if (skill == "novice") return "#c8502a";
    if (skill == "casual") return "#3b6fb6";
    if (skill == "expert") return "#3a8f5c";
    static const char* more[] = {"#8a4fb0", "#b8943c", "#2b9aa0", "#7a7a7a"};
    return more[i % 4];
}

// The format must take exactly one double. One decimal is enough for pixel positions and keeps the
// page small.
static std::string num(double v, const char* fmt = "%.1f") {
    char b[64];
    std::snprintf(b, sizeof b, fmt, v);
    return b;
}

// The skills of the summaries in their order, and the levels they cover.
struct Axes {
    std::vector<std::string> skills;
    std::vector<int> levels;
};
// Skills keep the order in which they first appear, while the set gives the levels sorted and
// without repeats. The positions in these lists choose colours and places in the charts.
static Axes axesOf(const std::vector<LevelSummary>& sums) {
    Axes a;
    std::set<int> levels;
    for (auto& s : sums) {
        if (std::find(a.skills.begin(), a.skills.end(), s.skill) == a.skills.end())
            a.skills.push_back(s.skill);
        levels.insert(s.level);
    }
    a.levels.assign(levels.begin(), levels.end());
    return a;
}

// A designed target of the curve: a skill's win rate over levels first..last (0-based) at least
// `low` and at most `high`.
struct CurveTarget {
    // Both ends are included and count from 0, whereas the text counts from 1: 24..31 reads as
    // levels 25-32.
    int first, last;
    // A bound of 0 or 1 sets no real limit, so the charts draw no line for it.
    double low, high;
    const char* text;
};
static std::vector<CurveTarget> curveTargets(const std::string& skill) {
    if (skill == "casual")
        return {{0, 7, 0.85, 1, "levels 1-8 at least 85%"}, {24, 31, 0.55, 0.70, "levels 25-32 55-70%"}};
    if (skill == "novice")
        return {{0, 0, 0.90, 1, "level 1 at least 90%"}, {0, 7, 0.70, 1, "levels 1-8 at least 70%"}};
    // The last level is far past the levels in use, so the target spans whatever levels are
    // charted.
    if (skill == "expert") return {{0, 1 << 20, 0.85, 1, "every level at least 85%"}};
    return {};
}

// Per block of eight levels (as the game numbers them), each skill's win rate over the block's
// rounds with its 95% interval.
static std::string blockChart(const Study& st, const std::vector<LevelSummary>& sums) {
    // Wins and rounds are pooled over the block before the rate is taken, so a level with more
    // rounds weighs more than it would in an average of rates.
    std::map<int, std::map<std::string, std::pair<int, int>>> by; // block -> skill -> wins, rounds
    std::vector<std::string> skills;
    for (auto& s : sums) {
        // Integer division maps levels 0..7 to block 0, labelled 1-8, and levels 8..15 to block 1,
        // labelled 9-16.
        auto& [w, n] = by[s.level / 8][s.skill];
        w += s.wins;
        n += s.rounds;
        if (std::find(skills.begin(), skills.end(), s.skill) == skills.end()) skills.push_back(s.skill);
    }
    (void)st;
    if (by.empty()) return {};
    // Each skill takes a slot of 24 pixels and each group 40 more for spacing, so three skills
    // make a group 112 pixels wide.
    const int left = 50, top = 20, h = 220, groupW = 40 + 24 * static_cast<int>(skills.size());
    // The 130 pixels on the right hold the legend.
    const int w = groupW * static_cast<int>(by.size()), width = left + w + 130, height = top + h + 50;
    // SVG's y axis points down, so a rate of 1 lies at y = 20 and a rate of 0 at y = 240.
    auto yOf = [&](double rate) { return top + h * (1 - rate); };
    std::ostringstream o;
    o << "<h2>Win rate per block of eight levels (all rounds of the block, 95% intervals)</h2>\n<svg width=\""
      << width << "\" height=\"" << height
      << "\" role=\"img\" aria-label=\"Win rate per block of levels\">\n";
    for (int p = 0; p <= 100; p += 20)
        o << "<line x1=\"" << left << "\" x2=\"" << left + w << "\" y1=\"" << yOf(p / 100.0) << "\" y2=\""
          << yOf(p / 100.0) << "\" stroke=\"#ddd\"/><text x=\"" << left - 6 << "\" y=\"" << yOf(p / 100.0) + 4
          << "\" text-anchor=\"end\">" << p << "%</text>\n";
    int g = 0;
    for (auto& [block, perSkill] : by) {
        double gx = left + groupW * g + 20;
        o << "<text x=\"" << num(gx + 12.0 * double(skills.size())) << "\" y=\"" << top + h + 18
          << "\" text-anchor=\"middle\">" << block * 8 + 1 << "-" << block * 8 + 8 << "</text>";
        for (size_t k = 0; k < skills.size(); ++k) {
            auto it = perSkill.find(skills[k]);
            // Skips a skill with no played rounds in the block, which would otherwise divide by
            // zero in the rate below.
            if (it == perSkill.end() || it->second.second == 0) continue;
            auto [wins, n] = it->second;
            auto [lo, hi] = wilson(wins, n);
            // x is the middle of the skill's slot: the first one lies 12 pixels into the group's
            // bars, the next at 36.
            double rate = double(wins) / n, x = gx + 24.0 * double(k) + 12;
            const char* colour = skillColour(k, skills[k]);
            o << "<rect x=\"" << num(x - 9) << "\" y=\"" << num(yOf(rate)) << "\" width=\"18\" height=\""
              << num(h * rate) << "\" fill=\"" << colour << "\" fill-opacity=\"0.6\"><title>"
              << escape(skills[k]) << ", levels " << block * 8 + 1 << "-" << block * 8 + 8 << ": "
              << num(100 * rate) << "% (" << num(100 * lo) << "-" << num(100 * hi) << "%), " << n
              << " rounds</title></rect>"
              << "<line x1=\"" << num(x) << "\" x2=\"" << num(x) << "\" y1=\"" << num(yOf(lo)) << "\" y2=\""
              << num(yOf(hi)) << "\" stroke=\"#222\" stroke-width=\"1.5\"/>";
            // A target is drawn only when it covers the whole block. The novice target for level 1
            // alone is left out here, while the one for levels 1-8 appears on the first block.
            for (const CurveTarget& t : curveTargets(skills[k]))
                if (t.first <= block * 8 && t.last >= block * 8 + 7)
                    for (double v : {t.low, t.high})
                        if (v > 0 && v < 1)
                            o << "<line class=\"target\" x1=\"" << num(x - 11) << "\" x2=\"" << num(x + 11)
                              << "\" y1=\"" << num(yOf(v)) << "\" y2=\"" << num(yOf(v)) << "\" stroke=\""
                              << colour << "\" stroke-dasharray=\"3,2\"/>";
        }
        ++g;
    }
    for (size_t k = 0; k < skills.size(); ++k) {
        int ly = top + 10 + 22 * static_cast<int>(k);
        o << "<rect x=\"" << left + w + 20 << "\" y=\"" << ly - 9 << "\" width=\"14\" height=\"10\" fill=\""
          << skillColour(k, skills[k]) << "\"/><text x=\"" << left + w + 40 << "\" y=\"" << ly << "\">"
          << escape(skills[k]) << "</text>\n";
    }
    o << "<text x=\"" << left + w / 2 << "\" y=\"" << top + h + 40
      << "\" text-anchor=\"middle\">levels</text>";
    o << "</svg>\n<p>Dashed lines: the designed targets.</p>\n";
    return o.str();
}

// Win rate across levels, one line per skill over its 95% band.
static std::string curveChart(const std::vector<LevelSummary>& sums) {
    Axes ax = axesOf(sums);
    const int left = 50, top = 20, w = std::max(360, 26 * static_cast<int>(ax.levels.size())), h = 260;
    const int width = left + w + 130, height = top + h + 50;
    // Places a level by its position among the charted levels, not by its number, so levels 0, 5
    // and 30 are evenly spaced. A single level goes in the middle, which also avoids dividing by
    // zero.
    auto xOf = [&](int level) {
        size_t i =
            static_cast<size_t>(std::find(ax.levels.begin(), ax.levels.end(), level) - ax.levels.begin());
        return ax.levels.size() < 2 ? left + w / 2.0 : left + w * double(i) / double(ax.levels.size() - 1);
    };
    auto yOf = [&](double rate) { return top + h * (1 - rate); };
    std::ostringstream o;
    o << "<h2>Difficulty curve: win rate per level</h2>\n<svg width=\"" << width << "\" height=\"" << height
      << "\" role=\"img\" aria-label=\"Win rate per level and skill, with 95% intervals\">\n";
    for (int p = 0; p <= 100; p += 20) {
        double y = yOf(p / 100.0);
        o << "<line x1=\"" << left << "\" x2=\"" << left + w << "\" y1=\"" << y << "\" y2=\"" << y
          << "\" stroke=\"#ddd\"/><text x=\"" << left - 6 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">"
          << p << "%</text>\n";
    }
    // Thins out the axis labels on long charts: 60 levels label every third one, while fewer than
    // 40 label each.
    size_t every = std::max<size_t>(1, ax.levels.size() / 20);
    for (size_t i = 0; i < ax.levels.size(); i += every)
        o << "<text x=\"" << xOf(ax.levels[i]) << "\" y=\"" << top + h + 18 << "\" text-anchor=\"middle\">"
          << ax.levels[i] + 1 << "</text>";
    o << "<text x=\"" << left + w / 2 << "\" y=\"" << top + h + 40
      << "\" text-anchor=\"middle\">level</text>\n";
    // The designed targets, dashed, over the levels they are for (blocks of eight as the game numbers them).
    for (size_t k = 0; k < ax.skills.size(); ++k)
        for (const CurveTarget& t : curveTargets(ax.skills[k])) {
            std::vector<int> on;
            for (int l : ax.levels)
                if (l >= t.first && l <= t.last) on.push_back(l);
            if (on.empty()) continue;
            double x0 = xOf(on.front()) - 6, x1 = xOf(on.back()) + 6;
            const char* colour = skillColour(k, ax.skills[k]);
            for (double v : {t.low, t.high}) {
                if (v <= 0 || v >= 1) continue;
                o << "<line class=\"target\" x1=\"" << num(x0) << "\" x2=\"" << num(x1) << "\" y1=\""
                  << num(yOf(v)) << "\" y2=\"" << num(yOf(v)) << "\" stroke=\"" << colour
                  << "\" stroke-dasharray=\"5,3\"><title>" << escape(ax.skills[k]) << " target: " << t.text
                  << "</title></line>";
            }
        }
    o << "\n";
    for (size_t k = 0; k < ax.skills.size(); ++k) {
        const char* colour = skillColour(k, ax.skills[k]);
        std::vector<const LevelSummary*> line;
        // Levels with only failed rounds are left out, so the curve runs straight from one
        // neighbour to the other. The points are joined in the order of the summaries, which must
        // go up by level within a skill for the band to come out right.
        for (auto& s : sums)
            if (s.skill == ax.skills[k] && s.rounds > 0) line.push_back(&s);
        if (line.empty()) continue;
        std::ostringstream band, rate;
        for (auto* s : line)
            band << num(xOf(s->level)) << "," << num(yOf(s->winHigh)) << " ";
        // The band is one closed outline: along the upper bounds from left to right, then back
        // along the lower bounds from right to left.
        for (auto it = line.rbegin(); it != line.rend(); ++it)
            band << num(xOf((*it)->level)) << "," << num(yOf((*it)->winLow)) << " ";
        for (auto* s : line)
            rate << num(xOf(s->level)) << "," << num(yOf(s->winRate)) << " ";
        o << "<polygon class=\"band\" points=\"" << band.str() << "\" fill=\"" << colour
          << "\" fill-opacity=\"0.18\" stroke=\"none\"/>\n"
          << "<polyline class=\"curve\" points=\"" << rate.str() << "\" fill=\"none\" stroke=\"" << colour
          << "\" stroke-width=\"2\"/>\n";
        for (auto* s : line)
            o << "<circle cx=\"" << num(xOf(s->level)) << "\" cy=\"" << num(yOf(s->winRate))
              << "\" r=\"3\" fill=\"" << colour << "\"><title>" << escape(s->skill) << ", level "
              << s->level + 1 << ": " << num(100 * s->winRate) << "% (" << num(100 * s->winLow) << "-"
              << num(100 * s->winHigh) << "%)</title></circle>";
        int ly = top + 10 + 22 * static_cast<int>(k);
        o << "\n<rect x=\"" << left + w + 20 << "\" y=\"" << ly - 9 << "\" width=\"14\" height=\"10\" fill=\""
          << colour << "\"/><text x=\"" << left + w + 40 << "\" y=\"" << ly << "\">" << escape(ax.skills[k])
          << "</text>\n";
    }
    o << "</svg>\n";
    return o.str();
}

// Round lengths per level as small multiples; each skill's bars side by side in shared bins.
static std::string histograms(const Tally& t, const std::vector<LevelSummary>& sums) {
    Axes ax = axesOf(sums);
    // The bins span the 99th percentile of all rounds, so one stray long round does not squash the
    // rest; the last bin also holds everything longer.
    std::vector<double> lengths;
    // The count includes failed rounds, which have no length in the tally, so this may reserve a
    // little more than is filled.
    lengths.reserve(t.rounds());
    for (auto& s : sums) {
        const auto& secs = t.seconds(s.skill, s.level);
        lengths.insert(lengths.end(), secs.begin(), secs.end());
    }
    const double longest = percentile(std::move(lengths), 0.99);
    const int bins = 12;
    // The width is an even number of seconds, at least 2. For a longest value of 100 s, 100 / 12 /
    // 2 is about 4.17, rounded up to 5, giving bins of 10 s whose last one starts at 110 s.
    double binWidth = std::max(2.0, 2.0 * std::ceil(longest / bins / 2.0));
    const int cw = 220, ch = 120, pad = 24;
    std::ostringstream o;
    o << "<h2>Round lengths per level (game seconds, bins of " << num(binWidth, "%.0f")
      << " s; the last bin holds all longer rounds)</h2>\n<div>";
    // Each round is binned once, under its level and skill: the report's time grows with the
    // rounds, not with rounds times levels.
    struct Bins {
        std::vector<std::vector<int>> counts;
        // Starts at 1 and not 0, because bar heights are divided by it even for a level without
        // played rounds.
        int most = 1;
        std::string name;
    };
    std::map<int, Bins> byLevel;
    // Each charted level gets a full grid of zeros, skills by bins, before counting, so the
    // indexing below stays in range.
    for (int level : ax.levels)
        byLevel[level].counts.assign(ax.skills.size(), std::vector<int>(bins, 0));
    for (auto& s : sums) {
        Bins& bl = byLevel[s.level];
        if (bl.name.empty()) bl.name = s.name;
        size_t k =
            static_cast<size_t>(std::find(ax.skills.begin(), ax.skills.end(), s.skill) - ax.skills.begin());
        for (double secs : t.seconds(s.skill, s.level)) {
            // The clamp moves long rounds into the last bin: with bins of 10 s, a round of 250 s
            // gives 25 and lands in bin 11.
            int b = std::clamp(static_cast<int>(secs / binWidth), 0, bins - 1);
            // Tracks the tallest bar over all skills of the level, so their bars share one scale
            // and can be compared.
            bl.most = std::max(bl.most, ++bl.counts[k][static_cast<size_t>(b)]);
        }
    }
    for (int level : ax.levels) {
        const std::vector<std::vector<int>>& counts = byLevel[level].counts;
        const int most = byLevel[level].most;
        const std::string& name = byLevel[level].name;
        o << "<svg class=\"hist\" width=\"" << cw << "\" height=\"" << ch + pad
          << "\" role=\"img\" aria-label=\"Round lengths of level " << level << "\"><text x=\"4\" y=\"14\">"
          << level + 1 << " " << escape(name) << "</text>";
        // Each bin is split evenly among the skills: 210 / 12 is 17.5 pixels, or about 5.8 for
        // each of three skills.
        const double plotW = cw - 10, barW = plotW / bins / std::max<size_t>(1, ax.skills.size());
        for (size_t k = 0; k < ax.skills.size(); ++k)
            for (int b = 0; b < bins; ++b) {
                int c = counts[k][static_cast<size_t>(b)];
                if (!c) continue;
                // The tallest bar is 96 pixels high and so ends at y = 24, where the scale line is
                // drawn.
                double bh = (ch - 24) * double(c) / most;
                o << "<rect x=\"" << num(5 + plotW * b / bins + barW * double(k)) << "\" y=\"" << num(ch - bh)
                  << "\" width=\"" << num(std::max(1.0, barW - 0.5)) << "\" height=\"" << num(bh)
                  << "\" fill=\"" << skillColour(k, ax.skills[k]) << "\"><title>" << escape(ax.skills[k])
                  << ", " << num(b * binWidth, "%.0f")
                  << (b == bins - 1 ? std::string(" s and longer")
                                    : "-" + num((b + 1) * binWidth, "%.0f") + " s")
                  << ": " << c << "</title></rect>";
            }
        // The scale: the tallest bar's count at its height.
        o << "<line x1=\"5\" x2=\"" << cw - 5 << "\" y1=\"24\" y2=\"24\" stroke=\"#ddd\"/><text x=\""
          << cw - 5 << "\" y=\"22\" text-anchor=\"end\">" << most << " rounds</text>";
        o << "<line x1=\"5\" x2=\"" << cw - 5 << "\" y1=\"" << ch << "\" y2=\"" << ch
          << "\" stroke=\"#888\"/><text x=\"5\" y=\"" << ch + 16 << "\">0</text><text x=\"" << cw - 5
          << "\" y=\"" << ch + 16 << "\" text-anchor=\"end\">" << num((bins - 1) * binWidth, "%.0f")
          << "+ s</text></svg>\n";
    }
    o << "</div>\n";
    return o.str();
}

// Builds the report as one page with its style and charts inline. Round figures come from the
// tally and not from s.rounds, which may be empty after a merge; the study supplies only its
// settings.
std::string html(const Study& s, const Tally& t) {
    auto levels = t.summarize();
    std::string skills;
    for (auto& k : s.skills)
        skills += (skills.empty() ? "" : ", ") + k;
    std::ostringstream o;
    o << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Lexirun balance "
         "report</title>\n"
         "<style>body{font-family:sans-serif;margin:2em;color:#222}table{border-collapse:collapse}"
         "td,th{border:1px solid #ccc;padding:4px 8px;text-align:right}th{background:#f3f3f3}"
         "td{white-space:nowrap}svg{margin:4px}svg "
         "text{font-size:12px;font-family:sans-serif}</style></head><body>\n"
      << "<h1>Lexirun balance report</h1>\n<p>Seed " << s.seed << ", " << s.roundsPerLevel
      << " rounds per level and skill (" << escape(skills) << "), shard " << escape(s.shard) << ", "
      << t.rounds()
      << " rounds in all. Levels are numbered from 1, as the game shows them"
         " (<code>--levels</code> takes them from 0);"
         " scores and counts are means per round; intervals are 95% Wilson intervals.</p>\n";
    o << curveChart(levels);
    o << blockChart(s, levels);
    o << histograms(t, levels);
    o << "<h2>Table</h2>\n<table><tr><th>skill</th><th>level</th><th>name</th><th>rounds</th><th>win "
         "rate</th>"
         "<th>95% interval</th><th>near misses</th><th>median s</th><th>p95 s</th><th>starved "
         "s</th><th>knock-outs at own board</th>"
         "<th>lost under 10 s</th><th>player points</th><th>rival points</th>"
         "<th>knock-outs</th><th>knock-outs given</th><th>knock-outs taken</th><th>cubes "
         "spawned</th><th>time-outs</th><th>errors</th></tr>\n";
    for (auto& l : levels) {
        char row[1024];
        // The values must keep the order of the header cells above. Levels are shown from 1 and
        // shares as percentages, though both are stored otherwise.
        std::snprintf(
            row, sizeof row,
            "<tr><td>%s</td><td>%d</td><td>%s</td><td>%d</td><td>%.1f%%</td><td>%.1f&ndash;%.1f%%</td>"
            "<td>%.0f%%</td><td>%.1f</td><td>%.1f</td><td>%.2f</td><td>%.2f</td><td>%.1f%%</td><td>%.1f</td>"
            "<td>%.1f</td><td>%.2f</td><td>%.2f</td><td>%.2f</td><td>%.1f</td><td>%d</td><td>%d</td></tr>\n",
            escape(l.skill).c_str(), l.level + 1, escape(l.name).c_str(), l.rounds, 100 * l.winRate,
            100 * l.winLow, 100 * l.winHigh, 100 * l.nearMissShare, l.medianSeconds, l.p95Seconds,
            l.starvedSeconds, l.knockoutsAtOwnBoard, 100 * l.fastLossShare, l.playerScore, l.rivalScore,
            l.knockouts, l.knockoutsGiven, l.knockoutsTaken, l.cubesSpawned, l.timedOut, l.errors);
        o << row;
    }
    o << "</table>\n</body></html>\n";
    return o.str();
}

static bool writeFile(const std::string& path, const std::string& text) {
    std::string why;
    return lx::disk::replaceFile(path, text, text.size(), why);
}

// For a study that holds all its rounds; the tally is computed from them.
int report(const Study& s, const std::string& jsonOut, const std::string& htmlOut) {
    return report(s, s.tally(), jsonOut, htmlOut);
}

// Prints the table first, so the results are seen even if a file cannot be written. An empty path
// means that output was not asked for. Returns 1 at the first file that fails, without trying the
// next, and 0 otherwise. JSON output needs the study's rounds in memory.
int report(const Study& s, const Tally& t, const std::string& jsonOut, const std::string& htmlOut) {
    const std::vector<LevelSummary> levels = t.summarize();
    std::fputs(table(levels).c_str(), stdout);
    if (!jsonOut.empty() && !writeFile(jsonOut, s.jsonText(levels))) {
        std::fprintf(stderr, "lexirun sim: cannot write %s\n", jsonOut.c_str());
        return 1;
    }
    if (!htmlOut.empty() && !writeFile(htmlOut, html(s, t))) {
        std::fprintf(stderr, "lexirun sim: cannot write %s\n", htmlOut.c_str());
        return 1;
    }
    return 0;
}

// Reads one result file. On failure it returns false with the reason in why and leaves s
// untouched, as s is assigned only once everything has been checked.
bool readStudy(const std::string& file, Study& s, std::string& why, bool unfinishedOk) {
    try {
        // A regular file of sane size: a FIFO or a device given by mistake must not hang the merge.
        constexpr size_t kResultFileBytes = 32u << 20;
        lx::FileRead f = lx::readFileLimited(file, kResultFileBytes);
        if (!f.ok()) throw std::runtime_error(f.problem(kResultFileBytes));
        // Each round is read into its record as the parser meets it and dropped from the document,
        // so a file's rounds are never held as JSON all at once.
        std::vector<RoundRecord> rounds;
        // Only the first bad round is remembered; the ones after it are dropped without being
        // read.
        std::string topKey, roundProblem;
        nlohmann::json j = nlohmann::json::parse(f.data, [&](int depth, nlohmann::json::parse_event_t event,
                                                             nlohmann::json& parsed) {
            using E = nlohmann::json::parse_event_t;
            // Depth 1 is inside the top object, so this remembers which of its keys the parser is
            // now working through.
            if (event == E::key && depth == 1) topKey = parsed.get<std::string>();
            // Depth 2 under "rounds" is one complete element of the list. Deeper values are kept
            // until their element is finished, and the end of the list itself comes at depth 1, so
            // "rounds" remains as an empty array for Study::fromJson to check. Elements that are
            // not objects are caught too and reported as bad rounds.
            if (depth != 2 || topKey != "rounds" ||
                (event != E::object_end && event != E::array_end && event != E::value))
                return true;
            if (roundProblem.empty()) try {
                    rounds.push_back(sim::fromJson(parsed));
                } catch (const std::exception& e) {
                    // All earlier rounds were stored, so the number stored so far is the 0-based
                    // position of the bad one.
                    roundProblem = std::string("round ") + std::to_string(rounds.size()) + ": " + e.what();
                }
            // Returning false tells the parser to discard the element, which is what keeps the
            // document small.
            return false;
        });
        if (!j.is_object()) throw std::runtime_error("not a JSON object");
        if (!roundProblem.empty()) throw std::runtime_error(roundProblem);
        f.data.clear();
        if (!unfinishedOk && j.value("unfinished", false)) {
            why = "the results of a stopped run; finish it with sim --resume first";
            return false;
        }
        s = Study::fromJson(j, std::move(rounds));
        return true;
    } catch (const std::exception& e) {
        // The message may quote text from the file, so control characters are taken out before it
        // is shown.
        why = "not a sim result file (" + printable(e.what()) + ")";
        return false;
    }
}

// The summaries are computed from the rounds in memory, so the study must still hold all of them.
bool writeStudy(const std::string& file, const Study& s, bool finished, std::string& why) {
    std::string text = s.jsonText(s.summarize(), finished);
    return lx::disk::replaceFile(file, text, text.size(), why);
}

namespace {

// Why a shard's file is not of the study the first file began, or nothing when it is.
const char* otherStudy(const Study& merged, const Study& s) {
    // The shard name is not compared, since it is meant to differ between the files.
    if (s.seed != merged.seed || s.roundsPerLevel != merged.roundsPerLevel) return "seed or rounds differ";
    if (s.skills != merged.skills) return "skills differ";
    if (s.frameDt != merged.frameDt) return "frame time differs";
    if (s.levelList != merged.levelList) return "the level list differs";
    return nullptr;
}

// Shard files folded into one study; each step says what is wrong, or nothing.
class Merge {
  public:
    explicit Merge(bool keepRounds) : keepRounds_(keepRounds) {}

    // Adds one file and returns an empty string on success. The settings are compared before any
    // round is counted. An error can come after some rounds were already added, so the merge must
    // be given up then, as runMerge does.
    std::string add(const std::string& in) {
        Study s;
        std::string why;
        if (!readStudy(in, s, why)) return printable(in) + ": " + why;
        // The first file sets what all others are held to. Its rounds go the same way as everyone
        // else's below.
        if (first_) {
            first_ = false;
            study_.seed = s.seed;
            study_.roundsPerLevel = s.roundsPerLevel;
            study_.skills = s.skills;
            study_.frameDt = s.frameDt;
            study_.levelList = s.levelList;
        } else if (const char* differs = otherStudy(study_, s)) {
            return printable(in) + " comes from another study (" + differs + ")";
        }
        if (why = noteShard(in, s.shard); !why.empty()) return why;
        // The tally needs the skill order, which is known only once the first file has been read.
        if (!tally_) tally_.emplace(study_.skills);
        for (auto& r : s.rounds)
            if (why = addRound(in, r); !why.empty()) return why;
        return {};
    }

    // The merged study, once every file is in; a shard of the split that never came is an error.
    std::string finish() {
        study_.shard = "merged";
        // Only the listed rounds need sorting; the sums in the tally belong to their level
        // whatever the order of the files.
        if (keepRounds_) study_.sort();
        // Shards 1/3 and 3/3 alone report that 2/3 is missing. Once a whole study or an earlier
        // merge is among the files, no such check is made.
        if (!complete_)
            for (int k = 1; k <= splitN_; ++k)
                if (!shardsSeen_.count(k))
                    return "shard " + std::to_string(k) + "/" + std::to_string(splitN_) + " is missing";
        // Gives tally() something to return even if no file was added.
        if (!tally_) tally_.emplace(study_.skills);
        return {};
    }

    const Study& study() const { return study_; }
    // The tally must exist, which finish() ensures when it succeeds.
    const Tally& tally() const { return *tally_; }

  private:
    // Which shards of which split came in, so a missing one is not taken for the whole study.
    std::string noteShard(const std::string& in, const std::string& shard) {
        int k = 0, n = 0;
        // A merged file carries the shard name "merged", which does not parse, and a whole run
        // carries "1/1"; both are taken as whole.
        if (!parseShard(shard, k, n) || n == 1) {
            complete_ = true; // an earlier merge, or a study run whole
        } else if (splitN_ != 0 && n != splitN_) {
            return printable(in) + " is shard " + shard + ", the others are of " + std::to_string(splitN_) +
                   " shards";
        } else {
            splitN_ = n;
            // The same shard given twice is not refused here; its rounds are, when addRound finds
            // them already marked.
            shardsSeen_.insert(k);
        }
        return {};
    }

    // One bit per round of the study, by skill and level: a round given twice is found without
    // sorting or keeping the rounds.
    std::string addRound(const std::string& in, RoundRecord& r) {
        // The entry is created by this lookup, so the size tested below already counts it.
        std::vector<bool>& bits = seen_[{skillRank(study_.skills, r.skill), r.level}];
        if (bits.empty()) {
            // Tested before the bits are allocated, and by room rather than by rounds seen: with
            // 1000 rounds per level, five pairs of skill and level count as 5000.
            if (static_cast<long long>(seen_.size()) * study_.roundsPerLevel > kMaxStudyRounds)
                return printable(in) + ": more than " + std::to_string(kMaxStudyRounds) +
                       " rounds, past what a study holds";
            bits.assign(static_cast<size_t>(study_.roundsPerLevel), false);
        }
        // The index is in range because reading checked each round against roundsPerLevel, which
        // is the same in every file of the merge.
        if (bits[static_cast<size_t>(r.round)])
            return "round " + std::to_string(r.round) + " of level " + std::to_string(r.level) + " (" +
                   printable(r.skill) + ") appears twice";
        bits[static_cast<size_t>(r.round)] = true;
        // Has to come before the record is moved into the study below.
        tally_->add(r);
        // The rounds themselves only for the JSON output, which lists them.
        if (keepRounds_) study_.rounds.push_back(std::move(r));
        return {};
    }

    const bool keepRounds_;
    bool first_ = true;
    Study study_;
    std::optional<Tally> tally_;
    std::map<std::pair<size_t, int>, std::vector<bool>> seen_;
    // The number of shards in the split, or 0 until a file of a real split has come in.
    int splitN_ = 0;
    bool complete_ = false;
    std::set<int> shardsSeen_;
};

} // namespace

// Returns the parser's status if the command line ends the run, 2 if the files cannot be merged,
// and otherwise the result of report(): 0, or 1 when an output cannot be written.
int runMerge(const std::vector<std::string>& args) {
    CLI::App cli{"lexirun sim merge: combine the JSON results of shards"};
    std::vector<std::string> inputs;
    std::string jsonOut, htmlOut;
    cli.add_option("inputs", inputs, "shard result files")->required()->check(CLI::ExistingFile);
    cli.add_option("--json", jsonOut, "write the merged results as JSON to FILE");
    cli.add_option("--html", htmlOut, "write a self-contained HTML report to FILE");
    if (auto status = app::parseCommandLine(cli, args, "lexirun sim merge")) return *status;
    auto refuse = [](const std::string& why) {
        std::fprintf(stderr, "lexirun sim merge: %s\n", why.c_str());
        return 2;
    };
    // Rounds are kept in memory only if JSON is asked for; the table and the HTML page need just
    // the tally.
    Merge merge(!jsonOut.empty());
    for (auto& in : inputs)
        if (std::string why = merge.add(in); !why.empty()) return refuse(why);
    if (std::string why = merge.finish(); !why.empty()) return refuse(why);
    // Passes the merge's own tally, because without JSON output the study holds no rounds to
    // compute one from.
    return report(merge.study(), merge.tally(), jsonOut, htmlOut);
}

// Takes one entry per planned round, naming its level, so a level that occurs 50 times expects 50
// rounds. File descriptor 2 is stderr, where the progress is written.
Progress::Progress(const std::vector<int>& unitLevels) : total_(unitLevels.size()), tty_(::isatty(2)) {
    for (int l : unitLevels)
        ++expected_[l];
}

// To be called once for each finished round. A terminal gets a bar redrawn in place; a log gets
// one line per level, printed when the last expected round of that level is in.
void Progress::done(const RoundRecord& r) {
    ++done_;
    size_t seen = ++seen_[r.level];
    if (tty_)
        draw();
    else if (seen == expected_[r.level])
        std::fprintf(stderr, "level %d: %zu rounds done (%zu/%zu)\n", r.level, seen, done_, total_);
}

void Progress::draw() {
    const int width = 40;
    // With 30 of 120 rounds done, 40 * 30 / 120 fills 10 of the 40 places. With nothing to do the
    // bar is full, and the division by zero is avoided.
    int filled = total_ ? static_cast<int>(width * done_ / total_) : width;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(width, '.');
    // The carriage return goes back to the start of the line, so each drawing overwrites the one
    // before.
    std::fprintf(stderr, "\r[%s] %zu/%zu rounds", bar.c_str(), done_, total_);
    std::fflush(stderr);
}

void Progress::finish() {
    // Ends the bar's line so that later output starts on a new one; without a terminal each line
    // was already ended.
    if (tty_) std::fprintf(stderr, "\n");
}

} // namespace app::sim
