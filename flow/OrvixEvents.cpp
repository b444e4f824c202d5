#include "flow/OrvixEvents.h"

namespace Orvix {

namespace {
// A raise never hands out a null container.
DataContainerPtr orEmpty(DataContainerPtr d) {
    return d ? std::move(d) : DataContainer::Make();
}
} // namespace

void OrvixEvents::BootGame(UserData record) {
    OnBootGame.Raise(record);
    gameState = GameState::Boot;
    endGame = false;
}

void OrvixEvents::BootGameCompleted(DataContainerPtr data) {
    OnBootGameCompleted.Raise(orEmpty(std::move(data)));
}

void OrvixEvents::StartGame(DataContainerPtr data) {
    OnStartGame.Raise(orEmpty(std::move(data)));
    gameState = GameState::Game;
}

void OrvixEvents::EndGame(DataContainerPtr data) {
    if (endGame) return;
    endGame = true;
    data = orEmpty(std::move(data));
    OnEndGame.Raise(data);
    gameState = data->Get<bool>("state") ? GameState::Win : GameState::Fail;
}

void OrvixEvents::NextLevel(DataContainerPtr data) {
    OnNextLevel.Raise(orEmpty(std::move(data)));
}

void OrvixEvents::RestartGame(DataContainerPtr data) {
    OnRestartGame.Raise(orEmpty(std::move(data)));
}

} // namespace Orvix
