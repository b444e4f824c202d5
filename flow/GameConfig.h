#pragma once
// The root configuration "GameData" and its gameplay tuning record.
#include "flow/GameState.h"
#include "flow/LevelsData.h"
#include "flow/RoundState.h"
#include "flow/UserData.h"
#include "flow/UserInput.h"
#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "utils/Boundaries.h"

#include <cstdint>
#include <memory>

namespace Orvix::SOCodes {

/// Checks of the tuning a round cannot be won without (refused at load, by the game and check alike).
namespace ConfigChecks {
/// Runners must move: more than 0 and at most 100 world units per second.
void speed(const float& v, lx::LoadContext& c);
/// A taken cube comes back: 0 <= shortest <= longest <= 60 seconds.
void respawn(const lx::Vec2& v, lx::LoadContext& c);
/// Bounds runners can move in: each minimum below its maximum (an omitted limit is unbounded).
void bounds(const Orvix::Utils::Boundaries& b, lx::LoadContext& c);
} // namespace ConfigChecks

/// Gameplay tuning, authored inline in GameConfig.
struct Config {
    /// Player's world units per second; rivals run at 0.95 of it.
    float speed = 0;
    /// Letter slot template (nothing reads it).
    lx::PrefabRef letterAreaPrefab;
    /// Letter cube template.
    lx::PrefabRef letterBlockPrefab;
    /// Shortest (x) and longest (y) seconds before a taken cube is replaced.
    lx::Vec2 reSpawnRandomDuration{0, 0};
    /// Height step between stacked cubes.
    float letterBagSpace = 1;
    /// Jump height per stack position of a cube flying onto a stack.
    float blockJumpPower = 0.25f;
    float oscillation = 0;
    float oscillationSpeed = 0.95f;
    float oscillationCorrectSpeed = 0.85f;
    /// Where runners move.
    Orvix::Utils::Boundaries characterMovementBounds;
    lx::Vec3 stackOffset{0, 0, 0};
    /// Not read by the game.
    std::int32_t difficult = 0;
    /// Point popup template (an object carrying OnePoint).
    lx::PrefabRef onePoint;

    static void describe(lx::Fields<Config>& f) {
        f("speed", &Config::speed, ConfigChecks::speed)("letterAreaPrefab", &Config::letterAreaPrefab)(
            "letterBlockPrefab", &Config::letterBlockPrefab)(
            "reSpawnRandomDuration", &Config::reSpawnRandomDuration, ConfigChecks::respawn)(
            "letterBagSpace", &Config::letterBagSpace)("blockJumpPower", &Config::blockJumpPower)(
            "oscillation", &Config::oscillation)("oscillationSpeed", &Config::oscillationSpeed)(
            "oscillationCorrectSpeed",
            &Config::oscillationCorrectSpeed)("characterMovementBounds", &Config::characterMovementBounds,
                                              ConfigChecks::bounds)("stackOffset", &Config::stackOffset)(
            "difficult", &Config::difficult)("onePoint", &Config::onePoint);
    }
};

class GameConfig : public lx::DataAsset {
  public:
    std::shared_ptr<LevelsData> levelsData;
    /// Must be the asset the touch capture writes.
    std::shared_ptr<UserInput> userInput;
    /// True: the level loader instantiates the level at boot; false: the level is already in the scene.
    bool autoLevelLoad = false;
    /// The progress as loaded at boot (set by the boot component only; kept by the world,
    /// Round().progress, so two worlds sharing this asset each keep their own).
    const Orvix::UserData& currentUserData() const { return Round().progress; }
    void currentUserData(const Orvix::UserData& record) { Round().progress = record; }

    /// Level content the loader instantiated (run time only: kept by the world, Round().level).
    lx::GameObject* LevelGo() const { return Round().level.get(); }
    void LevelGo(lx::GameObject* go) { Round().level.reset(go); }
    /// Round state kept by the round controller (not the hub's copy); kept by the world,
    /// Round().controller.
    ::GameState GameState() const { return Round().controller; }
    void GameState(::GameState s) { Round().controller = s; }

    Config config;

    /// What content writes under "currentUserData": accepted so such a file still loads, and never
    /// read, since every boot sets the progress from the save store.
    Orvix::UserData authoredUserData{};

    static void describe(lx::Fields<GameConfig>& f) {
        f("levelsData", &GameConfig::levelsData)("userInput", &GameConfig::userInput)(
            "autoLevelLoad", &GameConfig::autoLevelLoad)("currentUserData", &GameConfig::authoredUserData)(
            "config", &GameConfig::config);
    }
};

} // namespace Orvix::SOCodes
