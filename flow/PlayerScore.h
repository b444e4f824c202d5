#pragma once
// The player's own points this round. The end-of-round container carries the points of the board
// that finished, which is a rival's after a loss; whoever reports the player's result asks here.
#include <cstdint>
#include <functional>
#include <optional>

namespace Orvix {

struct PlayerPoints {
    /// Right-letter points (10 each) and trashed-letter points (1 each) of the player's board.
    std::int32_t truePoint = 0;
    std::int32_t failPoint = 0;
};

class PlayerScore {
  public:
    using Source = std::function<std::optional<PlayerPoints>()>;
    /// Set by the answer boards; reads the player's board in the current scene.
    static Source& source();
    /// The player's points, or nothing when no player's board is in the scene.
    static std::optional<PlayerPoints> Read();
};

} // namespace Orvix
