// "lexirun soak": many autoplayed rounds in one process, a reload after each, checking that
// nothing piles up across reloads (objects, components, hub subscribers, tweens, sequences,
// resident memory).
#include "app/Boot.h"
#include "app/Cli.h"
#include "app/Commands.h"
#include "app/Seed.h"
#include "characters/Autoplay.h"
#include "flow/LevelLoader.h"
#include "flow/OrvixEvents.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/tween/Tween.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <unistd.h>

namespace {

struct Counts {
    size_t objects = 0, components = 0, subscribers = 0, tweens = 0, sequences = 0;
    bool operator==(const Counts&) const = default;
};

Counts countsOf(lx::World& w) {
    using E = Orvix::OrvixEvents;
    Counts c;
    c.objects = w.scene().objectCount();
    c.components = w.scene().componentCount();
    c.subscribers = E::OnBootGame.Count() + E::OnBootGameCompleted.Count() + E::OnStartGame.Count() +
                    E::OnEndGame.Count() + E::OnNextLevel.Count() + E::OnRestartGame.Count();
    c.tweens = w.system<lx::TweenSystem>().count();
    c.sequences = w.coroutines().count();
    return c;
}

std::string show(const Counts& c) {
    return std::to_string(c.objects) + " objects, " + std::to_string(c.components) + " components, " +
           std::to_string(c.subscribers) + " subscribers, " + std::to_string(c.tweens) + " tweens, " +
           std::to_string(c.sequences) + " sequences";
}

/// Resident memory of this process in bytes.
long long residentBytes() {
    std::ifstream in("/proc/self/statm");
    long long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

struct SoakArgs {
    int rounds = 2000, warmup = 100;
    double maxGrowthMb = 2.0;
    std::uint64_t seed = 1;
    std::string dataDir, content;
};

// The command line; a status when the run ends there (help, or a bad argument).
std::optional<int> parseArgs(const std::vector<std::string>& args, SoakArgs& a) {
    CLI::App cli{"Plays rounds with autoplay, reloading after each, and checks nothing piles up"};
    cli.add_option("--rounds", a.rounds, "rounds to play")->check(app::wholeNumber(1, app::kMaxCount));
    cli.add_option("--warmup", a.warmup, "rounds before memory is measured")
        ->check(app::wholeNumber(0, app::kMaxCount));
    cli.add_option("--max-growth-mb", a.maxGrowthMb, "resident memory growth allowed after the warm-up")
        ->check(app::decimalNumber(0, 1e6));
    cli.add_option("--seed", a.seed, "seed of the game's random numbers")->check(app::seedCheck());
    cli.add_option("--data-dir", a.dataDir, "where progress goes (default: a fresh temporary directory)");
    cli.add_option("--content", a.content, "another content root")->check(CLI::ExistingDirectory);
    return app::parseCommandLine(cli, args, "lexirun soak");
}

// Never the player's own progress: hundreds of saves go to a private, freshly made folder (a
// guessable name in the shared temporary folder could be planted), removed at the end.
struct ScratchDir {
    std::filesystem::path path;
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    bool make() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "lexirun-soak-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) return false;
        path = tmpl;
        return true;
    }
};

// The rounds after the boot, and what they found.
class SoakRun {
  public:
    // Made before the boot: the bot's own subscriptions belong to every baseline.
    SoakRun(lx::World& world, const SoakArgs& a) : world_(world), a_(a) { bot_.rounds = a.rounds; }

    /// The scene just built, before any of it starts: what every reload must come back to.
    void takeBaseline() { built_ = countsOf(world_); }
    /// The boot is done; the rounds begin.
    void booted() { loads_ = world_.sceneLoads(); }

    /// One frame; false when the bot is done.
    bool frame() {
        world_.frame(1.0f / 140.0f);
        bool go = bot_.step(world_);
        countErrors();
        if (awaitingBoot_) checkBooted();
        if (world_.sceneLoads() != loads_) checkReload();
        return go;
    }

    void printSummary() const {
        std::printf(
            "soak: %d rounds, %d reloads%s; counts off baseline %d times; %d errors logged\n"
            "soak: baseline after a reload: %s\n"
            "soak: resident memory after %d warm-up rounds %.2f MB, highest later %.2f MB, growth %.3f MB "
            "(allowed %.2f)\n",
            bot_.roundsPlayed(), loads_ - 1, bot_.timedOut() ? " (a round ran out of time)" : "", mismatches_,
            errors_, show(built_).c_str(), a_.warmup, rssWarm_ / 1048576.0, rssMax_ / 1048576.0, growthMb(),
            a_.maxGrowthMb);
        for (auto& [level, c] : booted_)
            std::printf("soak: baseline booted into %s: %s\n", level.c_str(), show(c).c_str());
    }

    bool passed() const {
        return mismatches_ == 0 && errors_ == 0 && !bot_.timedOut() && bot_.roundsPlayed() >= a_.rounds &&
               growthMb() < a_.maxGrowthMb;
    }

  private:
    double growthMb() const { return rssWarm_ > 0 && rssMax_ > 0 ? (rssMax_ - rssWarm_) / 1048576.0 : 0.0; }

    void countErrors() {
        for (auto& l : lx::log::lines())
            if (l.level == lx::LogLevel::Error && ++errors_ <= 5)
                std::fprintf(stderr, "error: %s\n", l.text.c_str());
        lx::log::clear();
    }

    void mismatch(const std::string& what, const Counts& want, const Counts& got) {
        if (++mismatches_ <= 10)
            std::fprintf(stderr, "round %d, %s:\n  baseline %s\n  now      %s\n", bot_.roundsPlayed(),
                         what.c_str(), show(want).c_str(), show(got).c_str());
    }

    // The first frame of a load: each level boots into the same counts every time.
    void checkBooted() {
        auto* loader = world_.scene().findObjectOfType<Code::Base::LevelLoader>();
        std::string level = loader ? loader->loadedLevelName() : "";
        Counts now = countsOf(world_);
        auto [it, first] = booted_.emplace(level, now);
        if (!first && !(it->second == now)) mismatch("booted into " + level, it->second, now);
        awaitingBoot_ = false;
    }

    // Just reloaded: the counts are the freshly built scene's, and memory is measured.
    void checkReload() {
        loads_ = world_.sceneLoads();
        Counts now = countsOf(world_);
        if (!(now == built_)) mismatch("after the reload", built_, now);
        awaitingBoot_ = true;
        long long rss = residentBytes();
        if (bot_.roundsPlayed() == a_.warmup) rssWarm_ = rss;
        if (bot_.roundsPlayed() > a_.warmup) rssMax_ = std::max(rssMax_, rss);
        if (bot_.roundsPlayed() % 100 == 0)
            std::printf("%d rounds, %d reloads, resident %.1f MB\n", bot_.roundsPlayed(), loads_ - 1,
                        rss / 1048576.0);
        std::fflush(stdout);
    }

    lx::World& world_;
    const SoakArgs& a_;
    Code::Autoplay bot_;
    // Two moments per load: just built (before any frame), and booted into a level (per level).
    Counts built_;
    std::map<std::string, Counts> booted_;
    int loads_ = 0, mismatches_ = 0, errors_ = 0;
    bool awaitingBoot_ = true;
    long long rssWarm_ = 0, rssMax_ = 0;
};

int soak(std::vector<std::string> args) {
    SoakArgs a;
    if (auto status = parseArgs(args, a)) return *status;
    ScratchDir scratch;
    if (a.dataDir.empty()) {
        if (!scratch.make()) {
            std::fprintf(stderr, "lexirun soak: cannot make a temporary folder: %s\n", std::strerror(errno));
            return 1;
        }
        a.dataDir = scratch.path.string();
    }
    app::Options o;
    o.seed = a.seed;
    o.dataDir = a.dataDir;
    o.content = a.content;
    // The soak reports the errors it sees itself, once each.
    lx::log::setEcho(false);
    lx::World world;
    SoakRun run(world, a);
    app::BootNeeds needs;
    needs.built = [&](lx::World&) { run.takeBaseline(); };
    app::Booted booted = app::boot(world, o, needs);
    if (!booted.ok()) return app::printBootProblem(*booted.problem, "lexirun soak", false);
    run.booted();
    while (run.frame()) {
    }
    run.printSummary();
    return run.passed() ? 0 : 1;
}

const bool registered = app::registerCommand("soak", soak);

} // namespace
