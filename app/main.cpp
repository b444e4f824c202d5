#include "app/Commands.h"
#include "app/Headless.h"

#include <CLI/CLI.hpp>

#include <cmath>

int main(int argc, char** argv) {
    // Sub-commands ("author", "sim", ...) take over the rest of the line.
    if (argc > 1) {
        auto& cmds = app::commands();
        if (auto it = cmds.find(argv[1]); it != cmds.end())
            return it->second(std::vector<std::string>(argv + 2, argv + argc));
    }

    app::Options o;
    o.args.assign(argv + 1, argv + argc);
    CLI::App cli{"Lexirun: a word game of runners and letter cubes"};
    cli.add_flag("--headless", o.headless, "run without a window, frames as fast as the machine allows");
    cli.add_option("--frames", o.frames, "frames to run, then exit")->check(CLI::NonNegativeNumber);
    std::uint64_t seed = 0;
    auto* seedOpt = cli.add_option("--seed", seed, "seed of the game's random numbers (reproducible runs)");
    cli.add_option("--data-dir", o.dataDir, "where progress and analytics are kept");
    cli.add_option("--content", o.content, "another content root")->check(CLI::ExistingDirectory);
    cli.add_option("--frame-dt", o.frameDt, "seconds of game time per headless frame")
        ->check(CLI::PositiveNumber);
    cli.add_option("--rounds", o.rounds, "rounds to play")->check(CLI::NonNegativeNumber);
    cli.add_flag("--autoplay", o.autoplay, "let the computer steer the player");
    cli.add_option("--skill", o.skill, "how the autoplay bot plays: novice, casual or expert")
        ->check(CLI::IsMember({"novice", "casual", "expert"}));
    cli.add_option("--screenshot", o.screenshot, "write a picture of the last frame to FILE");
    CLI11_PARSE(cli, argc, argv);
    if (*seedOpt) o.seed = seed;
    if (!std::isfinite(o.frameDt)) {
        std::fprintf(stderr, "lexirun: --frame-dt must be a finite number of seconds\n");
        return 1;
    }

    if (!o.headless)
        if (auto it = app::commands().find("window"); it != app::commands().end()) return it->second(o.args);
    return app::runHeadless(o);
}
