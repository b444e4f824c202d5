// Wires the autoplay bot into headless runs started with --autoplay.
#include "characters/Autoplay.h"
#include "app/Headless.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const bool registered =
    app::registerHeadlessExtension([](lx::World&, const app::Options& o) -> app::FrameHook {
        if (!o.autoplay) return {};
        auto bot = std::make_shared<Code::Autoplay>();
        bot->rounds = o.rounds > 0 ? o.rounds : 1;
        try {
            bot->skill = Code::SkillModels::load(o.skill);
            // A level met for the first time must be solved; a retry of it knows the word.
            bot->skill.firstAttempt = true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "lexirun: %s\n", e.what());
            std::exit(2);
        }
        // The bot's own draws repeat with the game's seed.
        bot->seed = o.seed.value_or(1);
        bot->onRound = [](const Code::RoundResult& r) {
            std::printf("round %d: %s  level %s  player %d  rivals %d  game seconds %.2f\n", r.round,
                        r.win ? "win" : "fail", r.level.empty() ? "-" : r.level.c_str(), r.playerScore,
                        r.rivalScore, r.gameSeconds);
            std::fflush(stdout);
        };
        return [bot](lx::World& world) {
            bool go = bot->step(world);
            if (!go && bot->timedOut())
                std::printf("round %d: unfinished (time limit)\n", bot->roundsPlayed() + 1);
            return go;
        };
    });

} // namespace
