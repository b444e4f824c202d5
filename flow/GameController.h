#pragma once
// Keeps the round state, reports starts and ends to analytics, and reloads for the next level or a retry.
#include "flow/DataBehaviour.h"
#include "flow/DataContainer.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Orvix {

class GameController : public DataBehaviour<> {
  public:
    /// Target frame rate the round asks for, frames per second.
    static constexpr int kTargetFrameRate = 140;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    void StartGame(DataContainerPtr data);
    /// Reads "state"; the score reported is the player's own points (PlayerScore), or, with no
    /// player's board in the scene, "trueScore" + "failScore" (missing ones count as 0).
    void Endgame(DataContainerPtr data);
    void NextLevel(DataContainerPtr obj);
    void RestartGame(DataContainerPtr obj);

    /// "LEVEL" and the number with at least four digits: 12 -> "LEVEL0012".
    static std::string LevelLabel(std::int32_t levelNo);

  private:
    SOCodes::LevelsData& Levels();
    /// Stores the level after `won` as the one reached, unless the number is at its highest.
    bool Advance(std::int32_t won);
    /// The level won this round: the next one is stored as soon as the round is won, so quitting on
    /// the end screen keeps the win; "Next level" then only reloads, "Retry" puts it back.
    std::optional<std::int32_t> wonLevel_;
};

} // namespace Orvix
