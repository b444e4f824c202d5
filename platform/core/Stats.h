#pragma once
// Named event counters for balancing tools (knock-outs, cubes spawned...); cheap enough for game code.
#include <string>
#include <string_view>

namespace lx::stats {
/// KnockoutsAtOwnBoard: knock-outs whose loser stood inside its own board's area.
enum class Counter { Knockouts, CubesSpawned, KnockoutsAtOwnBoard, Count };
/// Adds to a counter.
void add(Counter c, long n = 1);
/// Current value of a counter.
long get(Counter c);
/// Sets every counter to zero.
void reset();
} // namespace lx::stats
