#pragma once
// The one boot of every front end (headless, window, web, sim, soak): the services the game runs
// on, then the world's configuration, scene and level. What stops it comes back as a value, so each
// front end only decides how to show it.
#include "platform/core/World.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Code::Base {
class LevelLoader;
}
namespace Orvix::SOCodes {
class GameConfig;
}

namespace app {

/// The command line of a run.
struct Options {
    bool headless = false;
    /// Frames to run; 0 with hooks installed: until a hook ends the run.
    int frames = 0;
    std::optional<std::uint64_t> seed;
    std::string dataDir;
    std::string content;
    /// Seconds of game time each frame advances.
    float frameDt = 1.0f / 140.0f;
    int rounds = 0;
    /// Frames of the round to time once it has run a while (0: none); see FrameTiming.h.
    int timedFrames = 0;
    /// Level to start at, counted from 1 as the menu shows it (0: the saved progress).
    int level = 0;
    bool autoplay = false;
    /// Skill model of the autoplay bot (data/SkillModels.json).
    std::string skill = "expert";
    std::string screenshot;
    /// Size of the headless screenshot in pixels (0: the game's 720 x 1280 portrait frame).
    int shotWidth = 0, shotHeight = 0;
    /// Arguments after the program name, as given.
    std::vector<std::string> args;
};

/// What stopped a boot.
enum class BootFailure {
    /// No font for the game's text (every screen has some).
    NoFont,
    /// The data directory is another game's, or its lock cannot be taken.
    DataDirLocked,
    /// The configuration or the scene cannot be loaded.
    BrokenContent,
    /// The scene holds no level loader, so no level can be played.
    NoLevelLoader,
    /// The level list, or a level in it, cannot be loaded or played.
    LevelNotLoaded,
};

/// One reason the game cannot start, as every front end sees it.
struct BootProblem {
    BootFailure what = BootFailure::BrokenContent;
    /// One line, without the command's name ("data/GameData.json: config.speed: expected ...").
    std::string message;
    /// The content file and the field path the message names; empty where it names none.
    std::string file, field;
    /// The exit status a front end that stops gives: 2 for content, fonts and the data directory.
    int exitStatus = 2;
    /// The line is in the log already (the level loader's error), so a front end echoing the log
    /// to standard error has shown it.
    bool logged = false;

    bool operator==(const BootProblem&) const = default;
};

/// What a front end needs of the boot; the rest is the same for all of them.
struct BootNeeds {
    /// The text font is checked before anything starts (front ends that draw).
    bool font = false;
    /// A data directory this game cannot own stops the boot; otherwise the game plays unsaved.
    bool ownDataDir = true;
    /// Rounds are recorded in the data directory's analytics file; off: the sink in place stays.
    bool analytics = true;
    /// Called once scene 0 is built, before any of its components starts (the soak's baseline).
    std::function<void(lx::World&)> built;
};

/// A booted world, or why it is not.
struct Booted {
    std::optional<BootProblem> problem;
    std::shared_ptr<Orvix::SOCodes::GameConfig> config;
    /// The scene's level loader (none when the scene has none, or it did not start yet).
    Code::Base::LevelLoader* loader = nullptr;
    bool ok() const { return !problem; }
};

/// The content file and field path a content message names: "a/B.json: x.y[2]: ..." gives
/// ("a/B.json", "x.y[2]"), after any words before the file ("level 0 \"B\" cannot be loaded: ").
std::pair<std::string, std::string> whereInContent(const std::string& message);

/// Before any world: the font (when needed), the generator's seed, the save store and analytics in
/// the data directory, the content root, and --level as the saved progress.
std::optional<BootProblem> bootServices(const Options& o, const BootNeeds& needs);

/// The world on the content: the configuration, scene 0, its starts and the level.
Booted bootWorld(lx::World& world, const BootNeeds& needs);

/// Both steps, for front ends that do nothing between them.
Booted boot(lx::World& world, const Options& o, const BootNeeds& needs);

/// Says the problem on standard error as "<command>: <message>", unless the log has already put it
/// there (`logEchoed`: the log goes to standard error); returns its exit status.
int printBootProblem(const BootProblem& p, const char* command, bool logEchoed);

} // namespace app
