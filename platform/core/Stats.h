#pragma once
// Named event counters for balancing tools (knock-outs, cubes spawned...); cheap enough for game code.
#include <string>
#include <string_view>

namespace lx::stats {
/// KnockoutsAtOwnBoard: knock-outs whose loser stood inside its own board's area; KnockoutsGiven and
/// KnockoutsTaken: knock-outs the player's runner dealt and suffered.
enum class Counter { Knockouts, CubesSpawned, KnockoutsAtOwnBoard, KnockoutsGiven, KnockoutsTaken, Count };
/// Adds to a counter.
void add(Counter c, long n = 1);
/// Current value of a counter.
long get(Counter c);
/// Sets every counter to zero.
void reset();
} // namespace lx::stats
