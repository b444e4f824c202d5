/*
 * Chooses what the program runs. A first argument that names a registered command sends the
 * remaining words to that command, and no option is parsed. Otherwise the line is read into
 * app::Options and checked, and control passes to the command registered as "window" or to the
 * headless runner. Commands sit in one shared table that must be filled before main looks in it,
 * so the version command is registered by a static initializer. Refusals made here print to stderr
 * and return 2.
 */
#include "app/Cli.h"
#include "app/Commands.h"
#include "app/Headless.h"
#include "app/Seed.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <vector>

#ifndef LEXIRUN_VERSION
#define LEXIRUN_VERSION "unknown"
#endif

namespace {
int printVersion(std::vector<std::string>) {
    std::printf("lexirun %s\n", LEXIRUN_VERSION);
    return 0;
}
// The call runs during static initialization, before main. Its result only gives the initializer
// somewhere to live.
const bool kVersionRegistered = app::registerCommand("version", printVersion);
} // namespace

int main(int argc, char** argv) {
    (void)kVersionRegistered;
    // Sub-commands ("author", "sim", ...) take over the rest of the line.
    if (argc > 1) {
        auto& cmds = app::commands();
        // Only an exact match counts: "version" is found here, while "--seed" is not and falls
        // through to the options.
        if (auto it = cmds.find(argv[1]); it != cmds.end())
            return it->second(std::vector<std::string>(argv + 2, argv + argc));
    }

    app::Options o;
    o.args.assign(argv + 1, argv + argc);
    CLI::App cli{"Lexirun: a word game of runners and letter cubes", "lexirun"};
    cli.set_version_flag("-V,--version", std::string("lexirun ") + LEXIRUN_VERSION,
                         "print the version and exit");
    cli.add_flag("--headless", o.headless, "run without a window, frames as fast as the machine allows");
    cli.add_option("--frames", o.frames, "frames to run, then exit")
        ->check(app::wholeNumber(0, app::kMaxCount));
    // Parsed into a local so that "--seed 0" can be told from no seed at all; o.seed is set
    // further down only when the option was given.
    std::uint64_t seed = 0;
    auto* seedOpt = cli.add_option("--seed", seed, "seed of the game's random numbers (reproducible runs)")
                        ->check(app::seedCheck());
    cli.add_option("--data-dir", o.dataDir, "where progress and analytics are kept");
    cli.add_option("--content", o.content, "another content root")->check(CLI::ExistingDirectory);
    cli.add_option("--frame-dt", o.frameDt, "seconds of game time per headless frame (0.001 to 0.1)");
    cli.add_option("--rounds", o.rounds, "rounds to play")->check(app::wholeNumber(0, app::kMaxCount));
    cli.add_option("--time-frames", o.timedFrames,
                   "time N frames of the round after a warm-up, print the figure and exit")
        ->check(app::wholeNumber(0, app::kMaxCount));
    app::addLevelOption(cli, o.level);
    cli.add_flag("--autoplay", o.autoplay, "let the computer steer the player");
    cli.add_option("--skill", o.skill, "how the autoplay bot plays: novice, casual or expert")
        ->check(CLI::IsMember({"novice", "casual", "expert"}));
    cli.add_option("--screenshot", o.screenshot, "write a picture of the last frame to FILE");
    // Window options, passed on to the window; a headless run has no use for them. They are checked
    // here as the window checks them, so a bad one is refused before anything starts.
    int width = 0, height = 0, volume = 0;
    bool fullscreen = false, mute = false;
    const CLI::Validator side = app::wholeNumber(app::kMinWindowSide, app::kMaxWindowSide);
    // The order matters: entries 0 and 1 must stay width and height, because the screenshot code
    // below reaches them by index.
    std::vector<CLI::Option*> windowOnly = {
        cli.add_option("--width", width, "window width in points")->check(side),
        cli.add_option("--height", height, "window height in points")->check(side),
        cli.add_flag("--fullscreen", fullscreen, "start in full screen (F11 toggles)"),
        cli.add_flag("--mute", mute, "start without sound (M or the speaker button toggles)"),
        cli.add_option("--volume", volume, "sound volume in percent, kept for later launches")
            ->check(app::wholeNumber(0, 100))};
    if (auto status = app::parseCommandLine(cli, o.args, "lexirun")) return *status;
    // A headless screenshot is drawn at --width x --height when they are given.
    if (o.headless && !o.screenshot.empty()) {
        // An Option converts to true when it was given on the line, so 0 here means no width was
        // asked for.
        o.shotWidth = *windowOnly[0] ? width : 0;
        o.shotHeight = *windowOnly[1] ? height : 0;
        // With these two gone, the check below still refuses fullscreen, mute and volume. Without
        // a screenshot they stay, so "--headless --width 800" returns 2.
        windowOnly.erase(windowOnly.begin(), windowOnly.begin() + 2);
    }
    if (o.headless)
        for (auto* opt : windowOnly)
            if (*opt) {
                std::fprintf(stderr, "lexirun: %s needs a window; it does nothing with --headless\n",
                             opt->get_name().c_str());
                return 2;
            }
    if (*seedOpt) o.seed = seed;
    if (!app::frameDtAllowed(o.frameDt)) {
        std::fprintf(stderr, "lexirun: --frame-dt must be between %g and %g seconds (got %g)\n",
                     static_cast<double>(app::kMinFrameDt), static_cast<double>(app::kMaxFrameDt),
                     static_cast<double>(o.frameDt));
        return 2;
    }

    // The window command receives the argument words, not the Options filled above. If no such
    // command is registered, the run goes headless even without the flag.
    if (!o.headless)
        if (auto it = app::commands().find("window"); it != app::commands().end()) return it->second(o.args);
    return app::runHeadless(o);
}
