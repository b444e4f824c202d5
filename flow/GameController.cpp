/*
 * Follows a round through Boot, Game and Win or Fail in answer to the hub's events, and keeps the
 * stored level number in step. A win stores the following level at once and remembers the one won;
 * NextLevel takes that as a sign that the number has moved on, and RestartGame as the number to
 * put back. Both act only on a finished round and end by loading scene 0.
 */
#include "flow/GameController.h"

#include "flow/OrvixEvents.h"
#include "flow/PlayerScore.h"
#include "platform/core/Log.h"
#include "platform/services/Analytics.h"

#include <cstdio>
#include <limits>

namespace Orvix {

LX_REGISTER_COMPONENT(Orvix::GameController, "GameController")

void GameController::onCreate() {
    lx::time().targetFrameRate = kTargetFrameRate;
    Data().GameState(::GameState::Boot);
}

void GameController::onEnable() {
    OrvixEvents::OnStartGame.Subscribe(this, &GameController::StartGame);
    OrvixEvents::OnRestartGame.Subscribe(this, &GameController::RestartGame);
    OrvixEvents::OnNextLevel.Subscribe(this, &GameController::NextLevel);
    OrvixEvents::OnEndGame.Subscribe(this, &GameController::Endgame);
}

void GameController::onDisable() {
    OrvixEvents::OnStartGame.Unsubscribe(this, &GameController::StartGame);
    OrvixEvents::OnRestartGame.Unsubscribe(this, &GameController::RestartGame);
    OrvixEvents::OnNextLevel.Unsubscribe(this, &GameController::NextLevel);
    OrvixEvents::OnEndGame.Unsubscribe(this, &GameController::Endgame);
}

std::string GameController::LevelLabel(std::int32_t levelNo) {
    // Room for the longest result: "LEVEL" takes 5 characters, a 32-bit number at most 11 with its
    // sign, and the terminator 1, so 17 of 32.
    char buf[32];
    std::snprintf(buf, sizeof buf, "LEVEL%04d", static_cast<int>(levelNo));
    return buf;
}

SOCodes::LevelsData& GameController::Levels() {
    auto& data = Data();
    if (!data.levelsData) throw lx::ContentError(data.assetName() + ": levelsData is not set");
    return *data.levelsData;
}

void GameController::StartGame(DataContainerPtr) {
    // Only Boot moves on to Game, so a second start cannot reopen a round already won or lost,
    // though it is still reported.
    if (Data().GameState() == ::GameState::Boot) Data().GameState(::GameState::Game);
    lx::analytics::sink().gameStarted(LevelLabel(Levels().LevelNo()));
}

void GameController::Endgame(DataContainerPtr data) {
    if (!data) data = DataContainer::Make();
    bool wonNow = false;
    // Only a running round takes a result. A repeated end leaves the state and the stored level
    // alone, yet still reaches analytics below.
    if (Data().GameState() == ::GameState::Game) {
        wonNow = data->Get<bool>("state");
        Data().GameState(wonNow ? ::GameState::Win : ::GameState::Fail);
    }
    // Read before Advance stores the next number, so the report names the level just played.
    std::int32_t levelNo = Levels().LevelNo();
    std::string label = LevelLabel(levelNo);
    if (wonNow) {
        Advance(levelNo);
        wonLevel_ = levelNo;
    }
    auto score = [&](const char* key) -> long long {
        return data->Contains(key) ? data->Get<std::int32_t>(key) : 0;
    };
    // The container holds the finishing board's points, a rival's after a loss: report the
    // player's own. Summed wide: two large 32-bit scores must not overflow.
    double total = static_cast<double>(score("trueScore") + score("failScore"));
    if (auto own = PlayerScore::Read())
        total = static_cast<double>(static_cast<long long>(own->truePoint) + own->failPoint);
    bool complete = data->Get<bool>("state");
    lx::analytics::sink().gameFinished(complete, total, label);
}

void GameController::NextLevel(DataContainerPtr) {
    auto s = Data().GameState();
    // Ignored in Boot and Game. After a loss wonLevel_ is empty, so the number moves on here
    // instead.
    if (s != ::GameState::Win && s != ::GameState::Fail) return;
    // A win has stored the next level already.
    if (!wonLevel_) Advance(Levels().LevelNo());
    // Last statement: an immediate reload frees this component.
    lx::World::current().loadScene(0);
}

bool GameController::Advance(std::int32_t won) {
    // At 2147483647, won + 1 would overflow, which is undefined for a signed integer.
    if (won == std::numeric_limits<std::int32_t>::max()) {
        lx::log::warning("the saved level number is at its highest; it stays at " + std::to_string(won),
                         &gameObject());
        return false;
    }
    Levels().LevelNo(won + 1);
    return true;
}

void GameController::RestartGame(DataContainerPtr) {
    auto s = Data().GameState();
    if (s != ::GameState::Win && s != ::GameState::Fail) return;
    // A retry plays the level just won again.
    if (wonLevel_) Levels().LevelNo(*wonLevel_);
    lx::World::current().loadScene(0);
}

} // namespace Orvix
