#pragma once
// The rules every round plays by, named in one place. What a designer tunes per game lives in
// the configuration ("GameData"); these numbers are the game's own.
namespace Code::Rules {

/// A cube slower than this (world units per second) lies still: a runner touching it picks it up.
inline constexpr float kStillSpeed = 1.0f;
/// Seconds of game time between two cubes unloaded into a board, top of the stack first.
inline constexpr double kUnloadStepSeconds = 0.1;
/// Points for a cube that fills a slot, and for one thrown onto the trash pile.
inline constexpr int kSlotPoints = 10;
inline constexpr int kTrashPoints = 1;
/// Height (world units) each cube adds to a trash pile.
inline constexpr float kTrashStep = 0.3f;
/// Height (world units) of a cube's jump from the stack to the board, per cube on the stack.
inline constexpr float kBoardJumpPerCube = 0.25f;
/// Seconds a knocked-out runner stands still.
inline constexpr float kKnockOutFreezeSeconds = 1.0f;
/// Seconds after a knock-out in which neither runner picks up a cube or collides again.
inline constexpr float kKnockOutMarkSeconds = 0.1f;
/// Rivals run at this share of the configured speed.
inline constexpr float kRivalSpeedFactor = 0.95f;

} // namespace Code::Rules
