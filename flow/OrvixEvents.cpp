/*
 * Raises the game's events and keeps the hub's state of the round beside them. Containers passed
 * in by callers are replaced by an empty one when null. Both forms of EndGame meet in EndRound,
 * which lets one end through until the next BootGame clears the flag.
 */
#include "flow/OrvixEvents.h"

#include "platform/core/World.h"

namespace Orvix {

namespace {
// A raise never hands out a null container.
DataContainerPtr orEmpty(DataContainerPtr d) {
    return d ? std::move(d) : DataContainer::Make();
}
} // namespace

detail::HubLists& detail::Lists() {
    static HubLists outside; // no world running
    // Kept per world, so handlers subscribed in one world are not raised from another.
    return lx::World::hasCurrent() ? lx::World::current().state<HubLists>() : outside;
}

void OrvixEvents::BootGame(UserData record) {
    OnBootGame.Raise(record);
    RoundState& round = Round();
    round.hub = GameState::Boot;
    round.ended = false;
    round.end.reset();
    round.endContainer.reset();
}

void OrvixEvents::BootGameCompleted(DataContainerPtr data) {
    OnBootGameCompleted.Raise(orEmpty(std::move(data)));
}

void OrvixEvents::StartGame(DataContainerPtr data) {
    OnStartGame.Raise(orEmpty(std::move(data)));
    gameState = GameState::Game;
}

void OrvixEvents::EndGame(DataContainerPtr data) {
    EndRound(std::nullopt, orEmpty(std::move(data)));
}

void OrvixEvents::EndGame(const RoundEnd& end) {
    EndRound(end, end.ToContainer());
}

void OrvixEvents::EndRound(std::optional<RoundEnd> end, DataContainerPtr data) {
    RoundState& round = Round();
    if (round.ended) return;
    // Set before the raise, so a handler that ends the round again returns at the check above.
    round.ended = true;
    if (end) {
        // The player's points as they stand now, whatever the end screen shows later.
        if (!end->playerPoints) end->playerPoints = PlayerScore::Read();
        round.end = std::move(end);
        round.endContainer = data;
    } else {
        // A bare container brings no typed result, so none may remain from before.
        round.end.reset();
        round.endContainer.reset();
    }
    OnEndGame.Raise(data);
    // Set after the raise, so handlers of the end run before the hub shows Win or Fail.
    round.hub = RoundEnd::Read(data).playerWon ? GameState::Win : GameState::Fail;
}

void OrvixEvents::NextLevel(DataContainerPtr data) {
    OnNextLevel.Raise(orEmpty(std::move(data)));
}

void OrvixEvents::RestartGame(DataContainerPtr data) {
    OnRestartGame.Raise(orEmpty(std::move(data)));
}

} // namespace Orvix
