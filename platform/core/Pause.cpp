/*
 * Keeps a list of distinct hold reasons and drives the current world's time scale from it.
 */
#include "platform/core/Pause.h"

#include <algorithm>

namespace lx {

void Pause::hold(std::string_view reason) {
    if (!held(reason)) reasons_.emplace_back(reason);
    World::current().time().timeScale = 0;
}

void Pause::release(std::string_view reason) {
    std::erase_if(reasons_, [&](const std::string& r) { return r == reason; });
    // Also sets the scale to 1 when `reason` was never held and the list is empty.
    if (reasons_.empty()) World::current().time().timeScale = 1;
}

bool Pause::held(std::string_view reason) const {
    return std::find(reasons_.begin(), reasons_.end(), reason) != reasons_.end();
}

void Pause::onSceneCleared(World& world) {
    // Without holds, the time scale stays as it is.
    if (reasons_.empty()) return;
    reasons_.clear();
    world.time().timeScale = 1;
}

} // namespace lx
