#pragma once
// Instantiates the level chosen by the saved level number and raises boot-completed.
#include "flow/DataBehaviour.h"
#include "flow/UserData.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Orvix::SOCodes {
class LevelsData;
}

namespace Code::Base {

class LevelLoader : public Orvix::DataBehaviour<> {
  public:
    void onEnable() override;
    void onDisable() override;

    /// Boot handler: loads Data().currentUserData.levelNo.
    void OnBootGame(Orvix::UserData record);
    /// Instantiates the level's template (when autoLevelLoad), then raises BootGameCompleted.
    void LoadLevel(std::int32_t levelNo);

    /// Index into a list of `count` levels for a stored level number: numbers past the end wrap
    /// back from `loopLevel`. An empty list or a negative number is an error; a loop level that
    /// breaks 0 <= loopLevel <= count - 2 is brought into that range and `warning` says so.
    static std::int32_t LevelIndex(std::int32_t levelNo, size_t count, std::int32_t loopLevel,
                                   std::string* warning = nullptr);

    /// Finds what makes a level template unwinnable: one line per problem, each starting with `file`.
    using LevelChecker =
        std::function<std::vector<std::string>(const lx::Prefab& level, const std::string& file)>;
    /// Installed by the puzzle layer, which knows what a playable level holds; returns the one
    /// installed before (flow tests boot stub levels without it).
    static LevelChecker SetLevelChecker(LevelChecker checker);
    /// Finds what in the game data makes every round unwinnable or cannot be loaded; run once per
    /// level list. Each layer that reads a part of the game data installs one under its own name
    /// (the puzzle layer "cubes", the characters "skills"); returns the one installed before.
    using GameDataChecker = std::function<std::vector<std::string>()>;
    static GameDataChecker SetGameDataChecker(GameDataChecker checker, const std::string& part = "cubes");
    /// Runs every installed game data checker, in one order: one line per problem.
    static std::vector<std::string> CheckGameData();
    /// Loads and checks every level of the list (parsed and checked, not played), after the game
    /// data (CheckGameData): one line per problem, each naming the level; empty when every level
    /// can be played.
    static std::vector<std::string> CheckLevelList(const Orvix::SOCodes::LevelsData& list);
    /// Loads and checks one level by its name in the list; one line per problem, starting with
    /// "cannot be loaded: " or "cannot be played: ".
    static std::vector<std::string> CheckLevel(const std::string& name);

    /// Name (from the level list) of the level this loader instantiated; empty when none.
    const std::string& loadedLevelName() const { return loadedLevel_; }

  private:
    std::string loadedLevel_;
};

} // namespace Code::Base
