// `lexirun sim`: plays many rounds headless with autoplay and reports how each level plays.
// Every round runs in a fresh world with its own seed derived from (seed, level, round), so the
// figures do not depend on how rounds are split over jobs or shards.
#include "app/Cli.h"
#include "app/Commands.h"
#include "app/Seed.h"
#include "app/SimReport.h"

#include "characters/Autoplay.h"
#include "characters/SkillModel.h"
#include "flow/GameConfig.h"
#include "flow/LevelLoader.h"
#include "flow/LevelsData.h"
#include "flow/OrvixEvents.h"
#include "flow/UserData.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Stats.h"
#include "platform/services/Analytics.h"
#include "platform/services/SaveStore.h"
#include "puzzle/AlphabetController.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace app {

namespace {

namespace fs = std::filesystem;

// Set by SIGTERM, SIGINT or SIGHUP: workers stop after the frame they are in and tidy up; the
// parent keeps the rounds that finished.
volatile std::sig_atomic_t gStop = 0;
// Worker processes a stop is passed on to (read by the signal handler).
constexpr size_t kMaxWorkers = 4096;
pid_t gWorkerPids[kMaxWorkers];
volatile std::sig_atomic_t gWorkerCount = 0;

extern "C" void onStopSignal(int) {
    gStop = 1;
    for (std::sig_atomic_t i = 0; i < gWorkerCount; ++i)
        if (gWorkerPids[i] > 0) ::kill(gWorkerPids[i], SIGTERM);
}

void catchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

uint64_t mix(uint64_t a, uint64_t b) {
    uint64_t z = a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

struct Unit {
    int skill; ///< index into the study's skills
    int level;
    int round;
};

// Plays one round of level `level` in a fresh world; the save store lives in `dataDir`.
// The game's dice depend on (seed, level, round) only, so every skill meets the same fields and rivals.
sim::RoundRecord playRound(const Unit& u, const Code::SkillModel& skill, uint64_t seed, float frameDt,
                           const fs::path& dataDir) {
    sim::RoundRecord rec;
    rec.skill = skill.name;
    rec.level = u.level;
    rec.round = u.round;
    const uint64_t roundSeed = mix(mix(seed, static_cast<uint64_t>(u.level)), static_cast<uint64_t>(u.round));
    lx::random::seed(roundSeed);
    lx::log::clear();
    lx::stats::reset();
    lx::SaveStore::get().open(dataDir);
    Orvix::UserData ud;
    ud.levelNo = u.level;
    lx::SaveStore::get().save("UserData", ud.ToJson());

    lx::World world;
    lx::Content::get().attach(world);
    world.loadSceneNow(0);
    // The level loads before the first frame; one that cannot be loaded is an error, not a round
    // that runs out of time.
    world.scene().runStarts();
    auto* loader = world.scene().findObjectOfType<Code::Base::LevelLoader>();
    if (!loader || loader->loadedLevelName().empty()) {
        std::string why = "level " + std::to_string(u.level) + " could not be loaded";
        for (auto it = lx::log::lines().rbegin(); it != lx::log::lines().rend(); ++it)
            if (it->level == lx::LogLevel::Error) {
                why += ": " + it->text;
                break;
            }
        throw std::runtime_error(why);
    }

    Code::Autoplay bot;
    bot.rounds = 1;
    bot.skill = skill;
    bot.seed = mix(roundSeed, 0x736b696c6cULL);
    bool ended = false;
    bot.onRound = [&](const Code::RoundResult& r) {
        ended = true;
        rec.win = r.win;
        rec.seconds = r.gameSeconds;
        rec.levelName = r.level;
        // The bot reads the boards at the end itself: the same player/rival split as the headless runs.
        rec.playerScore = r.playerScore;
        rec.rivalScore = r.rivalScore;
        rec.playerFilled = r.playerFilled;
        rec.knockouts = lx::stats::get(lx::stats::Counter::Knockouts);
        rec.cubesSpawned = lx::stats::get(lx::stats::Counter::CubesSpawned);
        rec.knockoutsAtOwnBoard = lx::stats::get(lx::stats::Counter::KnockoutsAtOwnBoard);
        rec.knockoutsGiven = lx::stats::get(lx::stats::Counter::KnockoutsGiven);
        rec.knockoutsTaken = lx::stats::get(lx::stats::Counter::KnockoutsTaken);
    };
    // Ten game minutes is far beyond any real round; stop there rather than spin forever.
    const long maxFrames = static_cast<long>(600.0 / frameDt);
    double lastTime = world.time().time;
    for (long f = 0; f < maxFrames && !ended; ++f) {
        if (gStop) throw std::runtime_error("interrupted");
        world.frame(frameDt);
        // Starved: the round runs and some board waits for a letter no cube in play shows.
        const double now = world.time().time;
        if (Orvix::OrvixEvents::gameState == GameState::Game)
            if (auto* field = Code::AlphabetController::Instance(); field && !field->StarvedLetters().empty())
                rec.starvedSeconds += now - lastTime;
        lastTime = now;
        if (f == 0) {
            // A level that did not load is an error of the study, not a round that ran out of time.
            auto* loader = world.scene().findObjectOfType<Code::Base::LevelLoader>();
            if (loader && loader->loadedLevelName().empty()) {
                std::string why = "the level did not load";
                for (auto& line : lx::log::lines())
                    if (line.level == lx::LogLevel::Error) why += ": " + line.text;
                throw std::runtime_error(why);
            }
        }
        bot.step(world);
    }
    rec.timedOut = !ended;
    if (!ended) rec.seconds = world.time().time;
    return rec;
}

// A worker's temporary folder is named after its process, "lexirun-sim-<pid>-XXXXXX", so that a
// later run can tell a folder whose worker was killed outright from one still in use.
constexpr std::string_view kWorkerDirPrefix = "lexirun-sim-";

// The worker process a folder name of that form names; 0 for any other name.
pid_t workerDirOwner(std::string_view name) {
    if (name.substr(0, kWorkerDirPrefix.size()) != kWorkerDirPrefix) return 0;
    name.remove_prefix(kWorkerDirPrefix.size());
    const size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9) return 0;
    long long pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    const std::string_view suffix = name.substr(dash + 1);
    if (suffix.size() != 6) return 0; // mkdtemp's six characters
    for (char c : suffix)
        if (!std::isalnum(static_cast<unsigned char>(c))) return 0;
    return pid > 1 ? static_cast<pid_t>(pid) : 0;
}

// Whether process `pid` has ended: there is none, or it is a zombie that nothing reaps (a worker
// whose study was killed too is handed to an init that may never wait for it).
bool processGone(pid_t pid) {
    if (::kill(pid, 0) != 0) return errno == ESRCH; // EPERM: someone else's, alive
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t name = line.rfind(')'); // the state follows the command name, which may hold blanks
    return name != std::string::npos && name + 2 < line.size() &&
           (line[name + 2] == 'Z' || line[name + 2] == 'X');
}

// Removes the folders that workers killed outright (SIGKILL, a crash, power loss) left in the
// temporary folder: only folders of the workers' naming, this user's own and no link, whose
// worker process is gone. A folder whose pid has been taken by another process stays for later.
void removeStaleWorkerDirs() {
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (ec) return;
    for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const pid_t pid = workerDirOwner(name);
        if (pid == 0) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (!processGone(pid)) continue; // in use
        std::error_code rm;
        fs::remove_all(it->path(), rm);
    }
}

// Runs units i where i % jobs == worker and writes one JSON line per round to `fd`.
void worker(const std::vector<Unit>& units, const std::vector<Code::SkillModel>& skills, size_t workerIndex,
            size_t jobs, uint64_t seed, float frameDt, int fd) {
    // A private, freshly made directory: a guessable name in the shared temp dir could be planted.
    std::string tmpl =
        (fs::temp_directory_path() / (std::string(kWorkerDirPrefix) + std::to_string(::getpid()) + "-XXXXXX"))
            .string();
    if (!::mkdtemp(tmpl.data())) {
        std::fprintf(stderr, "lexirun sim: cannot make a temporary directory: %s\n", std::strerror(errno));
        ::_exit(1);
    }
    fs::path dir = tmpl;
    for (size_t i = workerIndex; i < units.size() && !gStop; i += jobs) {
        sim::RoundRecord r;
        try {
            r = playRound(units[i], skills[static_cast<size_t>(units[i].skill)], seed, frameDt, dir);
        } catch (const std::exception& e) {
            if (gStop) break; // an interrupted round is not a result
            r = {};
            r.skill = skills[static_cast<size_t>(units[i].skill)].name;
            r.level = units[i].level;
            r.round = units[i].round;
            r.error = e.what();
        }
        std::string line = sim::toJson(r).dump() + "\n";
        size_t off = 0;
        while (off < line.size()) {
            ssize_t n = ::write(fd, line.data() + off, line.size() - off);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            off += static_cast<size_t>(n);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The number of levels in the list and the skill models named (expert when none is); false, after
// saying why on standard error, when the list or a level in it is broken (the game refuses such a
// list at boot, and so does the simulator) or a skill is unknown or given twice.
bool readStudySetup(int& count, std::vector<std::string>& levelList, std::vector<std::string>& skillNames,
                    std::vector<Code::SkillModel>& skills, const std::vector<std::string>& without,
                    bool retry) {
    try {
        auto gd = lx::Content::get().load<Orvix::SOCodes::GameConfig>("GameData");
        if (!gd->levelsData) throw lx::ContentError("data/GameData.json: levelsData: no level list");
        count = static_cast<int>(gd->levelsData->levels.size());
        levelList = gd->levelsData->levels;
        auto problems = Code::Base::LevelLoader::CheckLevelList(*gd->levelsData);
        for (auto& p : problems)
            std::fprintf(stderr, "lexirun sim: %s\n", p.c_str());
        if (!problems.empty()) return false;
        if (skillNames.empty()) skillNames = {"expert"};
        for (auto& name : skillNames) {
            for (auto& m : skills)
                if (m.name == name) throw lx::ContentError("--skill: \"" + name + "\" is given twice");
            skills.push_back(Code::SkillModels::load(name, without));
            skills.back().firstAttempt = !retry;
        }
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lexirun sim: %s\n", e.what());
        return false;
    }
}

// The levels to play: the whole list, or the numbers given; false, after saying why, for a bad one.
bool chooseLevels(const std::vector<std::string>& levelArgs, int levelCount, std::vector<int>& levels) {
    if (levelArgs.empty() || (levelArgs.size() == 1 && levelArgs[0] == "all")) {
        for (int i = 0; i < levelCount; ++i)
            levels.push_back(i);
    } else {
        for (auto& s : levelArgs) {
            char* end = nullptr;
            long v = std::strtol(s.c_str(), &end, 10);
            if (s.empty() || *end || v < 0 || v > 1000000) {
                std::fprintf(stderr, "lexirun sim: \"%s\" is not a level number\n",
                             sim::printable(s).c_str());
                return false;
            }
            // Never another level under this one's number: the game would play a wrapped-round level.
            if (v >= levelCount) {
                std::fprintf(stderr, "lexirun sim: level %ld is not in the list (levels 0 to %d)\n", v,
                             levelCount - 1);
                return false;
            }
            if (std::find(levels.begin(), levels.end(), static_cast<int>(v)) != levels.end()) {
                std::fprintf(stderr, "lexirun sim: level %ld is given twice\n", v);
                return false;
            }
            levels.push_back(static_cast<int>(v));
        }
    }
    if (levels.empty()) {
        std::fprintf(stderr, "lexirun sim: no level to play (the list is empty)\n");
        return false;
    }
    return true;
}

// The whole study in a fixed order; a shard takes every N-th unit, and only its own are made.
std::vector<Unit> shardUnits(size_t skills, const std::vector<int>& levels, int rounds, int shardK,
                             int shardN) {
    std::vector<Unit> units;
    const long long perSkill = static_cast<long long>(levels.size()) * rounds;
    const long long total = static_cast<long long>(skills) * perSkill;
    for (long long i = shardK - 1; i < total; i += shardN) {
        const long long inSkill = i % perSkill;
        units.push_back({static_cast<int>(i / perSkill), levels[static_cast<size_t>(inSkill / rounds)],
                         static_cast<int>(inSkill % rounds)});
    }
    return units;
}

// Worker processes and the read ends of their pipes.
struct Workers {
    std::vector<pid_t> pids;
    std::vector<int> fds;
};

// Forks `jobs` workers over the units; false, after saying why, when a pipe or a fork fails.
bool startWorkers(const std::vector<Unit>& units, const std::vector<Code::SkillModel>& skills, unsigned jobs,
                  uint64_t seed, float frameDt, Workers& w) {
    std::fflush(nullptr);
    for (unsigned j = 0; j < jobs; ++j) {
        int p[2];
        if (::pipe(p) != 0) {
            std::perror("lexirun sim: pipe");
            return false;
        }
        pid_t pid = ::fork();
        if (pid < 0) {
            std::perror("lexirun sim: fork");
            return false;
        }
        if (pid == 0) {
            ::close(p[0]);
            gWorkerCount = 0; // a worker passes no stop on; it only stops itself
            worker(units, skills, j, jobs, seed, frameDt, p[1]);
            ::close(p[1]);
            std::fflush(nullptr);
            ::_exit(0);
        }
        ::close(p[1]);
        w.pids.push_back(pid);
        w.fds.push_back(p[0]);
        gWorkerPids[j] = pid;
        gWorkerCount = static_cast<std::sig_atomic_t>(j + 1);
    }
    return true;
}

// Reads the workers' lines until every pipe closes, showing progress as rounds come in.
// `checkpoint` is given the rounds so far now and then (at most every `everySeconds`, and only after
// a tenth more came in, so its writes cost a fixed share of the run however long it is).
std::vector<sim::RoundRecord>
collectRecords(Workers& w, sim::Progress& progress,
               const std::function<void(const std::vector<sim::RoundRecord>&)>& checkpoint,
               double everySeconds) {
    std::vector<sim::RoundRecord> results;
    std::vector<int>& fds = w.fds;
    std::vector<std::string> partial(fds.size());
    size_t open = fds.size();
    auto lastWrite = std::chrono::steady_clock::now();
    size_t lastCount = 0;
    while (open > 0) {
        if (checkpoint && results.size() > lastCount && results.size() - lastCount >= lastCount / 10 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - lastWrite).count() >=
                everySeconds) {
            checkpoint(results);
            lastWrite = std::chrono::steady_clock::now();
            lastCount = results.size();
        }
        std::vector<pollfd> pf;
        std::vector<size_t> which;
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i] >= 0) {
                pf.push_back({fds[i], POLLIN, 0});
                which.push_back(i);
            }
        if (::poll(pf.data(), pf.size(), 1000) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t k = 0; k < pf.size(); ++k) {
            if (!(pf[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            size_t i = which[k];
            char buf[4096];
            ssize_t n = ::read(fds[i], buf, sizeof buf);
            if (n <= 0) {
                ::close(fds[i]);
                fds[i] = -1;
                --open;
                continue;
            }
            partial[i].append(buf, static_cast<size_t>(n));
            size_t nl;
            while ((nl = partial[i].find('\n')) != std::string::npos) {
                auto rec = sim::fromJson(nlohmann::json::parse(partial[i].substr(0, nl)));
                partial[i].erase(0, nl + 1);
                results.push_back(rec);
                progress.done(rec);
            }
        }
    }
    return results;
}

// Waits for every worker; false when one crashed or failed.
bool workersEndedWell(const Workers& w) {
    bool well = true;
    for (pid_t pid : w.pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) well = false;
    }
    return well;
}

// Writes the reports; a round that failed makes the status 2 (unless writing failed), after the
// first failure and the count of them on standard error.
int reportStudy(sim::Study& study, const std::string& jsonOut, const std::string& htmlOut) {
    study.sort();
    int status = sim::report(study, jsonOut, htmlOut);
    size_t failed = 0;
    for (auto& r : study.rounds)
        if (!r.error.empty()) ++failed;
    if (failed > 0) {
        for (auto& r : study.rounds)
            if (!r.error.empty()) {
                std::fprintf(stderr, "lexirun sim: %s\n", r.error.c_str());
                break;
            }
        std::fprintf(stderr, "lexirun sim: %zu of %zu rounds failed\n", failed, study.rounds.size());
        return status != 0 ? status : 2;
    }
    return status;
}

int runSim(std::vector<std::string> args) {
    if (!args.empty() && args[0] == "merge") {
        args.erase(args.begin());
        return sim::runMerge(args);
    }
    CLI::App cli{"lexirun sim: play many rounds headless and report how each level plays"};
    std::vector<std::string> levelArgs, skillNames, without;
    bool retry = false;
    int rounds = 20;
    uint64_t seed = 1;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::string shard = "1/1", jsonOut, htmlOut, content;
    float frameDt = 1.0f / 140.0f;
    cli.add_option("--levels", levelArgs,
                   "zero-based level numbers to play (default: every level of the list)")
        ->delimiter(',');
    cli.add_option("--skill", skillNames,
                   "skill models of the simulated player, e.g. novice,casual,expert (default: expert)")
        ->delimiter(',');
    cli.add_option(
           "--without", without,
           "assumptions of the skill models to switch off, e.g. search,view (see data/SkillModels.json)")
        ->delimiter(',');
    cli.add_flag("--retry", retry, "play every round as a retry (the word is known from the start)");
    cli.add_option("--rounds", rounds, "rounds per level")->check(app::wholeNumber(1, app::kMaxCount));
    cli.add_option("--seed", seed, "seed; the same seed gives the same results")->check(app::seedCheck());
    cli.add_option("--jobs", jobs, "worker processes (default: all cores)")->check(app::wholeNumber(1, 4096));
    cli.add_option("--shard", shard, "K/N: play only the K-th of N equal slices of the study");
    cli.add_option("--json", jsonOut, "write the results as JSON to FILE");
    cli.add_option("--html", htmlOut, "write a self-contained HTML report to FILE");
    cli.add_option("--content", content, "another content root")->check(CLI::ExistingDirectory);
    cli.add_option("--frame-dt", frameDt, "seconds of game time per frame (0.001 to 0.1)");
    std::string resumeFrom;
    cli.add_option("--resume", resumeFrom,
                   "the --json FILE of a stopped run of this study: its finished rounds are kept");
    if (auto status = app::parseCommandLine(cli, args, "lexirun sim")) return *status;
    if (!app::frameDtAllowed(frameDt)) {
        std::fprintf(stderr, "lexirun sim: --frame-dt must be between %g and %g seconds (got %g)\n",
                     static_cast<double>(app::kMinFrameDt), static_cast<double>(app::kMaxFrameDt),
                     static_cast<double>(frameDt));
        return 2;
    }
    int shardK = 1, shardN = 1;
    if (!sim::parseShard(shard, shardK, shardN)) {
        std::fprintf(stderr, "lexirun sim: --shard wants K/N with 1 <= K <= N, got \"%s\"\n", shard.c_str());
        return 2;
    }

    lx::log::setEcho(false);
    if (!content.empty()) lx::Content::get().setRoot(content);
    lx::analytics::setSink(std::make_shared<lx::RecordingAnalytics>());
    int levelCount = 0;
    std::vector<std::string> levelList;
    std::vector<Code::SkillModel> skills;
    std::vector<int> levels;
    if (!readStudySetup(levelCount, levelList, skillNames, skills, without, retry) ||
        !chooseLevels(levelArgs, levelCount, levels))
        return 2;

    const long long studyRounds =
        static_cast<long long>(skills.size()) * static_cast<long long>(levels.size()) * rounds;
    if (studyRounds > sim::kMaxStudyRounds) {
        std::fprintf(
            stderr,
            "lexirun sim: %lld rounds (skills x levels x --rounds) are past the limit of %lld for one "
            "study\n",
            studyRounds, sim::kMaxStudyRounds);
        return 2;
    }
    std::vector<Unit> units = shardUnits(skills.size(), levels, rounds, shardK, shardN);
    // Rounds a stopped run of this same study already finished are kept, not played again.
    std::vector<sim::RoundRecord> kept;
    if (!resumeFrom.empty()) {
        sim::Study before;
        std::string why;
        if (!sim::readStudy(resumeFrom, before, why, true)) {
            std::fprintf(stderr, "lexirun sim: --resume %s: %s\n", sim::printable(resumeFrom).c_str(),
                         why.c_str());
            return 2;
        }
        if (before.seed != seed || before.roundsPerLevel != rounds || before.skills != skillNames ||
            before.frameDt != static_cast<double>(frameDt) || before.levelList != levelList ||
            before.shard != shard) {
            std::fprintf(stderr,
                         "lexirun sim: --resume %s is of another study (seed, rounds, skills, frame time, "
                         "level list or shard differ)\n",
                         sim::printable(resumeFrom).c_str());
            return 2;
        }
        std::set<std::tuple<std::string, int, int>> done;
        for (auto& r : before.rounds)
            done.insert({r.skill, r.level, r.round});
        std::vector<Unit> rest;
        for (auto& u : units)
            if (done.erase({skillNames[static_cast<size_t>(u.skill)], u.level, u.round})) {
            } else {
                rest.push_back(u);
            }
        if (!done.empty()) {
            std::fprintf(stderr, "lexirun sim: --resume %s holds rounds this study does not play\n",
                         sim::printable(resumeFrom).c_str());
            return 2;
        }
        kept = std::move(before.rounds);
        units = std::move(rest);
    }
    jobs = std::min<unsigned>(jobs, std::max<size_t>(1, units.size()));
    catchStopSignals();
    removeStaleWorkerDirs();
    Workers workers;
    if (!startWorkers(units, skills, jobs, seed, frameDt, workers)) return 1;
    std::vector<int> unitLevels;
    for (auto& u : units)
        unitLevels.push_back(u.level);
    sim::Progress progress(unitLevels);
    sim::Study study;
    study.seed = seed;
    study.roundsPerLevel = rounds;
    study.shard = shard;
    study.skills = skillNames;
    study.frameDt = frameDt;
    study.levelList = levelList;
    // The finished rounds go to the --json file as the study runs, marked unfinished, so a run that
    // is killed outright (or a machine that stops) still leaves them for --resume.
    std::function<void(const std::vector<sim::RoundRecord>&)> checkpoint;
    if (!jsonOut.empty())
        checkpoint = [&](const std::vector<sim::RoundRecord>& done) {
            sim::Study part = study;
            part.rounds = kept;
            part.rounds.insert(part.rounds.end(), done.begin(), done.end());
            part.sort();
            std::string why;
            if (!sim::writeStudy(jsonOut, part, false, why))
                std::fprintf(stderr, "\nlexirun sim: cannot write %s: %s\n", sim::printable(jsonOut).c_str(),
                             why.c_str());
        };
    double every = 30;
    if (const char* e = std::getenv("LEXIRUN_SIM_CHECKPOINT_SECONDS")) every = std::atof(e);
    std::vector<sim::RoundRecord> results = collectRecords(workers, progress, checkpoint, every);
    bool crashed = !workersEndedWell(workers);
    gWorkerCount = 0;
    progress.finish();

    study.rounds = std::move(kept);
    study.rounds.insert(study.rounds.end(), results.begin(), results.end());
    if (gStop || crashed || results.size() != units.size()) {
        // What finished is kept, marked unfinished: --resume plays the rest, merge refuses it until then.
        std::fprintf(stderr, "lexirun sim: %s (%zu of %zu rounds reported)\n",
                     gStop ? "stopped" : "a worker ended early", results.size(), units.size());
        if (!jsonOut.empty()) {
            study.sort();
            std::string why;
            if (sim::writeStudy(jsonOut, study, false, why))
                std::fprintf(stderr,
                             "lexirun sim: the finished rounds are in %s; --resume %s plays the rest\n",
                             sim::printable(jsonOut).c_str(), sim::printable(jsonOut).c_str());
            else
                std::fprintf(stderr, "lexirun sim: cannot write %s: %s\n", sim::printable(jsonOut).c_str(),
                             why.c_str());
        }
        return gStop ? 128 + SIGTERM : 1;
    }
    return reportStudy(study, jsonOut, htmlOut);
}

const bool registered = registerCommand("sim", runSim);

} // namespace
} // namespace app
