#pragma once
// The headless runner: boot the game without a window and run frames of a fixed duration.
#include "app/Boot.h"
#include "platform/core/World.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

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

/// Boots the game, prints the level's name and label, runs `o.frames` frames (or until a hook ends
/// the run; with --frames 0 and hooks, until a hook ends it). Returns 0, or the boot problem's status
/// after one clear line on standard error.
int runHeadless(const Options& o, FrameHook perFrame = {});

} // namespace app
