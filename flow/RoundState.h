#pragma once
// The round as one world sees it: how far it has come, how it ended, the level it plays and the
// progress it was booted with.
// One record per world, kept across scene reloads as the event hub is.
#include "flow/DataContainer.h"
#include "flow/GameState.h"
#include "flow/PlayerScore.h"
#include "flow/UserData.h"
#include "platform/core/Ref.h"

#include <optional>
#include <string>

namespace lx {
class GameObject;
}

namespace Orvix {

/// How a round ended. The hub's end event hands its subscribers a container ("state",
/// "trueScore", "failScore", "finisher"); that container is made from this record here and nowhere else.
struct RoundEnd {
    /// The object whose answer board finished; empty for an end the heads-up display forced.
    lx::Ref<lx::GameObject> finisher;
    /// The finishing board's runner name ("finisher"); empty for a forced end.
    std::string finisherName;
    /// Whether the player's board finished first ("state").
    bool playerWon = false;
    /// The finishing board's points, a rival's after a loss; none for a forced end without scores.
    std::optional<PlayerPoints> finisherPoints;
    /// The player's own points; none with no player's board in the scene.
    std::optional<PlayerPoints> playerPoints;

    /// The points a report of the round shows: the player's own, else the finisher's, else none.
    PlayerPoints ReportedPoints() const;

    /// The container the end event's subscribers receive.
    DataContainerPtr ToContainer() const;
    /// The record the hub raised with `data`, or one read from a container raised by hand: "state"
    /// must be there (KeyNotFoundError, InvalidCastError as a read of it would throw), a missing
    /// score counts as 0, and the player's points are asked of the player's board.
    static RoundEnd Read(const DataContainerPtr& data);
};

struct RoundState {
    /// The hub's view: Boot after each boot, Game after each start, Win or Fail after the first end.
    GameState hub = GameState::Boot;
    /// Set by the first accepted end of a round until the next boot.
    bool ended = false;
    /// The round controller's view: Boot at each scene load, Game at the first start, Win or Fail
    /// at an end during Game (an end before the start leaves it at Boot).
    GameState controller = GameState::Boot;
    /// The last accepted end of a round and the container it was raised with; empty after a boot.
    std::optional<RoundEnd> end;
    DataContainerPtr endContainer;
    /// The level content the loader instantiated.
    lx::Ref<lx::GameObject> level;
    /// The player's progress as the boot component loaded it from the save store at the last boot.
    UserData progress;
};

/// The current world's round (outside any world, the process's one).
RoundState& Round();

} // namespace Orvix
