#pragma once
// The headless runner: boot the game without a window and run frames of a fixed duration.
#include "platform/core/World.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

/// Called after every frame; returning false ends the run.
using FrameHook = std::function<bool(lx::World&)>;
/// Called once after boot; may return a per-frame hook (or an empty one).
using HeadlessExtension = std::function<FrameHook(lx::World&, const Options&)>;

/// Extensions every headless run installs (autoplay and the like); register from a static initialiser.
std::vector<HeadlessExtension>& headlessExtensions();
inline bool registerHeadlessExtension(HeadlessExtension e) {
    headlessExtensions().push_back(std::move(e));
    return true;
}

/// Seeds the generator, opens the save store and analytics in the data directory and sets the content root.
void setUpServices(const Options& o);

/// Boots scene 0, prints the level's name and label, runs `o.frames` frames (or until a hook ends
/// the run; with --frames 0 and hooks, until a hook ends it). Returns 0, or 2 after one clear line on
/// standard error when the content is broken.
int runHeadless(const Options& o, FrameHook perFrame = {});

} // namespace app
