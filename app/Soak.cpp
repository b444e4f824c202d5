// "lexirun soak": many autoplayed rounds in one process, a reload after each, checking that
// nothing piles up across reloads (objects, components, hub subscribers, tweens, sequences,
// resident memory).
#include "app/Cli.h"
#include "app/Commands.h"
#include "app/Headless.h"
#include "app/Seed.h"
#include "characters/Autoplay.h"
#include "flow/LevelLoader.h"
#include "flow/OrvixEvents.h"
#include "platform/content/Content.h"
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

int soak(std::vector<std::string> args) {
    CLI::App cli{"Plays rounds with autoplay, reloading after each, and checks nothing piles up"};
    int rounds = 2000, warmup = 100;
    double maxGrowthMb = 2.0;
    std::uint64_t seed = 1;
    std::string dataDir, content;
    cli.add_option("--rounds", rounds, "rounds to play")->check(app::wholeNumber(1, app::kMaxCount));
    cli.add_option("--warmup", warmup, "rounds before memory is measured")
        ->check(app::wholeNumber(0, app::kMaxCount));
    cli.add_option("--max-growth-mb", maxGrowthMb, "resident memory growth allowed after the warm-up")
        ->check(app::decimalNumber(0, 1e6));
    cli.add_option("--seed", seed, "seed of the game's random numbers")->check(app::seedCheck());
    cli.add_option("--data-dir", dataDir, "where progress goes (default: a fresh temporary directory)");
    cli.add_option("--content", content, "another content root")->check(CLI::ExistingDirectory);
    if (auto status = app::parseCommandLine(cli, args, "lexirun soak")) return *status;

    // Never the player's own progress: hundreds of saves go here.
    std::filesystem::path tmp;
    if (dataDir.empty()) {
        // A private, freshly made folder: a guessable name in the shared temporary folder could be planted.
        std::string tmpl = (std::filesystem::temp_directory_path() / "lexirun-soak-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) {
            std::fprintf(stderr, "lexirun soak: cannot make a temporary folder: %s\n", std::strerror(errno));
            return 1;
        }
        tmp = tmpl;
        dataDir = tmp.string();
    }
    app::Options o;
    o.seed = seed;
    o.dataDir = dataDir;
    o.content = content;
    app::setUpServices(o);
    lx::log::setEcho(false);

    lx::World world;
    lx::Content::get().attach(world);
    try {
        world.loadSceneNow(0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lexirun soak: %s\n", e.what());
        return 2;
    }
    Code::Autoplay bot;
    bot.rounds = rounds;

    // Two moments per load: just built (before any frame), and booted into a level (per level).
    Counts built = countsOf(world);
    std::map<std::string, Counts> booted;
    int loads = world.sceneLoads(), mismatches = 0, errors = 0;
    bool awaitingBoot = true;
    long long rssWarm = 0, rssMax = 0;
    auto mismatch = [&](const std::string& what, const Counts& want, const Counts& got) {
        if (++mismatches <= 10)
            std::fprintf(stderr, "round %d, %s:\n  baseline %s\n  now      %s\n", bot.roundsPlayed(),
                         what.c_str(), show(want).c_str(), show(got).c_str());
    };

    for (;;) {
        world.frame(1.0f / 140.0f);
        bool go = bot.step(world);
        for (auto& l : lx::log::lines())
            if (l.level == lx::LogLevel::Error && ++errors <= 5)
                std::fprintf(stderr, "error: %s\n", l.text.c_str());
        lx::log::clear();

        if (awaitingBoot) {
            auto* loader = world.scene().findObjectOfType<Code::Base::LevelLoader>();
            std::string level = loader ? loader->loadedLevelName() : "";
            Counts now = countsOf(world);
            auto [it, first] = booted.emplace(level, now);
            if (!first && !(it->second == now)) mismatch("booted into " + level, it->second, now);
            awaitingBoot = false;
        }
        if (world.sceneLoads() != loads) {
            loads = world.sceneLoads();
            Counts now = countsOf(world);
            if (!(now == built)) mismatch("after the reload", built, now);
            awaitingBoot = true;
            long long rss = residentBytes();
            if (bot.roundsPlayed() == warmup) rssWarm = rss;
            if (bot.roundsPlayed() > warmup) rssMax = std::max(rssMax, rss);
            if (bot.roundsPlayed() % 100 == 0)
                std::printf("%d rounds, %d reloads, resident %.1f MB\n", bot.roundsPlayed(), loads - 1,
                            rss / 1048576.0);
            std::fflush(stdout);
        }
        if (!go) break;
    }

    double growthMb = rssWarm > 0 && rssMax > 0 ? (rssMax - rssWarm) / 1048576.0 : 0.0;
    std::printf(
        "soak: %d rounds, %d reloads%s; counts off baseline %d times; %d errors logged\n"
        "soak: baseline after a reload: %s\n"
        "soak: resident memory after %d warm-up rounds %.2f MB, highest later %.2f MB, growth %.3f MB "
        "(allowed %.2f)\n",
        bot.roundsPlayed(), loads - 1, bot.timedOut() ? " (a round ran out of time)" : "", mismatches, errors,
        show(built).c_str(), warmup, rssWarm / 1048576.0, rssMax / 1048576.0, growthMb, maxGrowthMb);
    for (auto& [level, c] : booted)
        std::printf("soak: baseline booted into %s: %s\n", level.c_str(), show(c).c_str());
    if (!tmp.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tmp, ec);
    }
    bool ok = mismatches == 0 && errors == 0 && !bot.timedOut() && bot.roundsPlayed() >= rounds &&
              growthMb < maxGrowthMb;
    return ok ? 0 : 1;
}

const bool registered = app::registerCommand("soak", soak);

} // namespace
