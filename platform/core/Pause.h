#pragma once
// Who holds the game still. Several things may pause it at once (the pause screen, a tuning panel);
// time runs again only when the last of them lets go, so closing one never starts the round
// under another.
#include "platform/core/World.h"

#include <string>
#include <string_view>
#include <vector>

namespace lx {

class Pause : public Subsystem {
  public:
    /// Holds the game still for `reason` (time scale 0); holding twice is holding once.
    void hold(std::string_view reason);
    /// Lets go of `reason`; with nothing else holding, time runs at normal speed (scale 1).
    void release(std::string_view reason);
    bool held(std::string_view reason) const;
    /// Whether anything holds the game still.
    bool any() const { return !reasons_.empty(); }
    /// A reload drops the holds of the scene that went, and time runs again.
    void onSceneCleared(World& world) override;

  private:
    std::vector<std::string> reasons_;
};

/// The running world's pause holds.
inline Pause& pause() {
    return World::current().system<Pause>();
}

} // namespace lx
