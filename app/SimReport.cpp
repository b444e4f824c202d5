#include "app/SimReport.h"
#include "app/Cli.h"
#include "platform/content/FileRead.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace app::sim {

nlohmann::json toJson(const RoundRecord& r) {
    nlohmann::json j{{"level", r.level},
                     {"round", r.round},
                     {"levelName", r.levelName},
                     {"win", r.win},
                     {"timedOut", r.timedOut},
                     {"seconds", r.seconds},
                     {"playerScore", r.playerScore},
                     {"rivalScore", r.rivalScore},
                     {"knockouts", r.knockouts},
                     {"cubesSpawned", r.cubesSpawned}};
    if (!r.error.empty()) j["error"] = r.error;
    return j;
}

namespace {
// A whole number of the field's range; out-of-range values are refused, never wrapped.
template <class T> T whole(const nlohmann::json& j, const char* key, long long lo, long long hi) {
    const nlohmann::json& v = j.at(key);
    std::string where = std::string("\"") + key + "\"";
    if (!v.is_number_integer()) throw std::out_of_range(where + " is not a whole number");
    if (v.is_number_unsigned() ? v.get<unsigned long long>() > static_cast<unsigned long long>(hi)
                               : (v.get<long long>() < lo || v.get<long long>() > hi))
        throw std::out_of_range(where + " is " + v.dump() + ", outside " + std::to_string(lo) + ".." +
                                std::to_string(hi));
    return static_cast<T>(v.get<long long>());
}
constexpr long long kIntMax = std::numeric_limits<int>::max();
constexpr long long kLongMax = std::numeric_limits<long>::max();
} // namespace

RoundRecord fromJson(const nlohmann::json& j) {
    RoundRecord r;
    r.level = whole<int>(j, "level", 0, kIntMax);
    r.round = whole<int>(j, "round", 0, kIntMax);
    r.levelName = j.value("levelName", std::string());
    r.win = j.at("win").get<bool>();
    r.timedOut = j.value("timedOut", false);
    r.seconds = j.at("seconds").get<double>();
    if (!std::isfinite(r.seconds) || r.seconds < 0)
        throw std::out_of_range("\"seconds\" is " + j.at("seconds").dump() + ", not a duration");
    r.playerScore = whole<int>(j, "playerScore", 0, kIntMax);
    r.rivalScore = whole<int>(j, "rivalScore", 0, kIntMax);
    r.knockouts = whole<long>(j, "knockouts", 0, kLongMax);
    r.cubesSpawned = whole<long>(j, "cubesSpawned", 0, kLongMax);
    r.error = j.value("error", std::string());
    return r;
}

bool parseShard(const std::string& text, int& k, int& n) {
    auto slash = text.find('/');
    if (slash == std::string::npos) return false;
    auto number = [](std::string_view digits, int& out) {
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

void Study::sort() {
    std::sort(rounds.begin(), rounds.end(), [](const RoundRecord& a, const RoundRecord& b) {
        return std::tie(a.level, a.round) < std::tie(b.level, b.round);
    });
}

static double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank: the smallest value with at least p of the rounds at or below it.
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

std::vector<LevelSummary> Study::summarize() const {
    std::map<int, std::vector<const RoundRecord*>> by;
    for (auto& r : rounds)
        by[r.level].push_back(&r);
    std::vector<LevelSummary> out;
    for (auto& [level, rs] : by) {
        LevelSummary s;
        s.level = level;
        std::vector<double> secs;
        int played = 0, wins = 0;
        for (auto* r : rs) {
            if (!r->error.empty()) {
                ++s.errors;
                continue;
            }
            if (s.name.empty()) s.name = r->levelName;
            ++played;
            if (r->timedOut) ++s.timedOut;
            if (r->win) ++wins;
            secs.push_back(r->seconds);
            s.playerScore += r->playerScore;
            s.rivalScore += r->rivalScore;
            s.knockouts += static_cast<double>(r->knockouts);
            s.cubesSpawned += static_cast<double>(r->cubesSpawned);
        }
        s.rounds = played;
        if (played > 0) {
            s.winRate = static_cast<double>(wins) / played;
            double sum = 0;
            for (double d : secs)
                sum += d;
            s.meanSeconds = sum / played;
            s.medianSeconds = percentile(secs, 0.5);
            s.p95Seconds = percentile(secs, 0.95);
            s.playerScore /= played;
            s.rivalScore /= played;
            s.knockouts /= played;
            s.cubesSpawned /= played;
        }
        out.push_back(s);
    }
    return out;
}

nlohmann::json Study::toJson() const {
    nlohmann::json levels = nlohmann::json::array();
    for (auto& s : summarize())
        levels.push_back(
            {{"level", s.level},
             {"name", s.name},
             {"rounds", s.rounds},
             {"winRate", s.winRate},
             {"seconds", {{"mean", s.meanSeconds}, {"median", s.medianSeconds}, {"p95", s.p95Seconds}}},
             {"playerScore", s.playerScore},
             {"rivalScore", s.rivalScore},
             {"knockouts", s.knockouts},
             {"cubesSpawned", s.cubesSpawned},
             {"timedOut", s.timedOut},
             {"errors", s.errors}});
    nlohmann::json rs = nlohmann::json::array();
    for (auto& r : rounds)
        rs.push_back(sim::toJson(r));
    return {{"seed", seed},
            {"roundsPerLevel", roundsPerLevel},
            {"shard", shard},
            {"levels", levels},
            {"rounds", rs}};
}

Study Study::fromJson(const nlohmann::json& j) {
    Study s;
    const nlohmann::json& seed = j.at("seed");
    if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<long long>() >= 0))
        throw std::out_of_range("\"seed\" is " + seed.dump() + ", not a seed (0.." +
                                std::to_string(std::numeric_limits<uint64_t>::max()) + ")");
    s.seed = seed.get<uint64_t>();
    s.roundsPerLevel = whole<int>(j, "roundsPerLevel", 1, kIntMax);
    s.shard = j.value("shard", std::string("1/1"));
    for (auto& r : j.at("rounds"))
        s.rounds.push_back(sim::fromJson(r));
    return s;
}

std::string table(const std::vector<LevelSummary>& levels) {
    std::ostringstream o;
    char line[256];
    std::snprintf(line, sizeof line, "%-6s %-14s %6s %6s %8s %8s %8s %7s %7s %6s %6s\n", "level", "name",
                  "rounds", "win%", "mean s", "median", "p95 s", "player", "rivals", "KOs", "cubes");
    o << line;
    for (auto& s : levels) {
        std::snprintf(line, sizeof line,
                      "%-6d %-14.14s %6d %5.1f%% %8.1f %8.1f %8.1f %7.1f %7.1f %6.2f %6.1f\n", s.level,
                      s.name.c_str(), s.rounds, 100.0 * s.winRate, s.meanSeconds, s.medianSeconds,
                      s.p95Seconds, s.playerScore, s.rivalScore, s.knockouts, s.cubesSpawned);
        o << line;
        if (s.timedOut || s.errors) {
            std::snprintf(line, sizeof line, "       (%d rounds ran out of time, %d failed)\n", s.timedOut,
                          s.errors);
            o << line;
        }
    }
    return o.str();
}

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

// One horizontal bar chart as inline SVG.
static std::string chart(const std::string& title, const std::vector<LevelSummary>& levels,
                         double (*value)(const LevelSummary&), const char* unit, const char* colour) {
    double maxv = 0;
    for (auto& s : levels)
        maxv = std::max(maxv, value(s));
    if (maxv <= 0) maxv = 1;
    const int rowH = 22, left = 150, width = 420;
    int h = static_cast<int>(levels.size()) * rowH + 10;
    std::ostringstream o;
    o << "<h2>" << escape(title) << "</h2>\n<svg width=\"" << left + width + 90 << "\" height=\"" << h
      << "\" role=\"img\" aria-label=\"" << escape(title) << "\">\n";
    int y = 5;
    for (auto& s : levels) {
        double v = value(s);
        int w = static_cast<int>(width * v / maxv);
        char num[64];
        std::snprintf(num, sizeof num, "%.2f%s", v, unit);
        o << "<text x=\"" << left - 6 << "\" y=\"" << y + 15 << "\" text-anchor=\"end\">" << s.level << " "
          << escape(s.name) << "</text>"
          << "<rect x=\"" << left << "\" y=\"" << y + 3 << "\" width=\"" << w << "\" height=\"" << rowH - 6
          << "\" fill=\"" << colour << "\"/>"
          << "<text x=\"" << left + w + 6 << "\" y=\"" << y + 15 << "\">" << num << "</text>\n";
        y += rowH;
    }
    o << "</svg>\n";
    return o.str();
}

std::string html(const Study& s) {
    auto levels = s.summarize();
    std::ostringstream o;
    o << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Lexirun balance "
         "report</title>\n"
         "<style>body{font-family:sans-serif;margin:2em;color:#222}table{border-collapse:collapse}"
         "td,th{border:1px solid #ccc;padding:4px 8px;text-align:right}th{background:#f3f3f3}"
         "svg text{font-size:13px;font-family:sans-serif}</style></head><body>\n"
      << "<h1>Lexirun balance report</h1>\n<p>Seed " << s.seed << ", " << s.roundsPerLevel
      << " rounds per level, shard " << escape(s.shard) << ", " << s.rounds.size()
      << " rounds in all. Levels are numbered from 0, as <code>--levels</code> takes them;"
         " scores and counts are means per round.</p>\n"
      << "<table><tr><th>level</th><th>name</th><th>rounds</th><th>win rate</th><th>mean s</th><th>median "
         "s</th>"
         "<th>p95 s</th><th>player score</th><th>rival score</th><th>knock-outs</th><th>cubes "
         "spawned</th></tr>\n";
    for (auto& l : levels) {
        char row[512];
        std::snprintf(
            row, sizeof row,
            "<tr><td>%d</td><td>%s</td><td>%d</td><td>%.1f%%</td><td>%.1f</td><td>%.1f</td><td>%.1f</td>"
            "<td>%.1f</td><td>%.1f</td><td>%.2f</td><td>%.1f</td></tr>\n",
            l.level, escape(l.name).c_str(), l.rounds, 100 * l.winRate, l.meanSeconds, l.medianSeconds,
            l.p95Seconds, l.playerScore, l.rivalScore, l.knockouts, l.cubesSpawned);
        o << row;
    }
    o << "</table>\n";
    o << chart(
        "Win rate", levels, [](const LevelSummary& l) { return 100 * l.winRate; }, "%", "#3a8f5c");
    o << chart(
        "Median round length (game seconds)", levels, [](const LevelSummary& l) { return l.medianSeconds; },
        " s", "#3b6fb6");
    o << chart(
        "95th percentile round length (game seconds)", levels,
        [](const LevelSummary& l) { return l.p95Seconds; }, " s", "#6a4fb0");
    o << chart(
        "Player score per round", levels, [](const LevelSummary& l) { return l.playerScore; }, "", "#d08a1e");
    o << chart(
        "Rivals' score per round", levels, [](const LevelSummary& l) { return l.rivalScore; }, "", "#b8483c");
    o << chart(
        "Knock-outs per round", levels, [](const LevelSummary& l) { return l.knockouts; }, "", "#7a7a7a");
    o << chart(
        "Cubes spawned per round", levels, [](const LevelSummary& l) { return l.cubesSpawned; }, "",
        "#2b9aa0");
    o << "</body></html>\n";
    return o.str();
}

static bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    return static_cast<bool>(out);
}

int report(const Study& s, const std::string& jsonOut, const std::string& htmlOut) {
    std::fputs(table(s.summarize()).c_str(), stdout);
    if (!jsonOut.empty() && !writeFile(jsonOut, s.toJson().dump(2) + "\n")) {
        std::fprintf(stderr, "lexirun sim: cannot write %s\n", jsonOut.c_str());
        return 1;
    }
    if (!htmlOut.empty() && !writeFile(htmlOut, html(s))) {
        std::fprintf(stderr, "lexirun sim: cannot write %s\n", htmlOut.c_str());
        return 1;
    }
    return 0;
}

int runMerge(const std::vector<std::string>& args) {
    CLI::App cli{"lexirun sim merge: combine the JSON results of shards"};
    std::vector<std::string> inputs;
    std::string jsonOut, htmlOut;
    cli.add_option("inputs", inputs, "shard result files")->required()->check(CLI::ExistingFile);
    cli.add_option("--json", jsonOut, "write the merged results as JSON to FILE");
    cli.add_option("--html", htmlOut, "write a self-contained HTML report to FILE");
    if (auto status = app::parseCommandLine(cli, args, "lexirun sim merge")) return *status;
    Study merged;
    bool first = true;
    // Which shards of which split came in, so a missing one is not taken for the whole study.
    int splitN = 0;
    bool complete = false;
    std::set<int> shardsSeen;
    for (auto& in : inputs) {
        Study s;
        try {
            // A regular file of sane size: a FIFO or a device given by mistake must not hang the merge.
            constexpr size_t kResultFileBytes = 32u << 20;
            lx::FileRead f = lx::readFileLimited(in, kResultFileBytes);
            if (!f.ok()) throw std::runtime_error(f.problem(kResultFileBytes));
            s = Study::fromJson(nlohmann::json::parse(f.data));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "lexirun sim merge: %s: not a sim result file (%s)\n", in.c_str(), e.what());
            return 2;
        }
        if (first) {
            merged.seed = s.seed;
            merged.roundsPerLevel = s.roundsPerLevel;
            first = false;
        } else if (s.seed != merged.seed || s.roundsPerLevel != merged.roundsPerLevel) {
            std::fprintf(stderr, "lexirun sim merge: %s comes from another study (seed or rounds differ)\n",
                         in.c_str());
            return 2;
        }
        int k = 0, n = 0;
        if (!parseShard(s.shard, k, n)) {
            complete = true; // an earlier merge
        } else if (n == 1) {
            complete = true;
        } else if (splitN != 0 && n != splitN) {
            std::fprintf(stderr, "lexirun sim merge: %s is shard %s, the others are of %d shards\n",
                         in.c_str(), s.shard.c_str(), splitN);
            return 2;
        } else {
            splitN = n;
            shardsSeen.insert(k);
        }
        for (auto& r : s.rounds)
            merged.rounds.push_back(r);
    }
    merged.shard = "merged";
    merged.sort();
    // A round present twice means a shard was given twice.
    for (size_t i = 1; i < merged.rounds.size(); ++i)
        if (merged.rounds[i].level == merged.rounds[i - 1].level &&
            merged.rounds[i].round == merged.rounds[i - 1].round) {
            std::fprintf(stderr, "lexirun sim merge: round %d of level %d appears twice\n",
                         merged.rounds[i].round, merged.rounds[i].level);
            return 2;
        }
    if (!complete)
        for (int k = 1; k <= splitN; ++k)
            if (!shardsSeen.count(k)) {
                std::fprintf(stderr, "lexirun sim merge: shard %d/%d is missing\n", k, splitN);
                return 2;
            }
    return report(merged, jsonOut, htmlOut);
}

Progress::Progress(const std::vector<int>& unitLevels) : total_(unitLevels.size()), tty_(::isatty(2)) {
    for (int l : unitLevels)
        ++expected_[l];
}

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
    int filled = total_ ? static_cast<int>(width * done_ / total_) : width;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(width, '.');
    std::fprintf(stderr, "\r[%s] %zu/%zu rounds", bar.c_str(), done_, total_);
    std::fflush(stderr);
}

void Progress::finish() {
    if (tty_) std::fprintf(stderr, "\n");
}

} // namespace app::sim
