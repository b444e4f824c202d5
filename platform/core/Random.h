#pragma once
// The game's random generator, one per world; seeded from --seed so headless runs repeat.
#include <cstdint>

namespace lx::random {
/// Reseeds the current world's generator; worlds made later start from this seed too.
void seed(uint64_t s);
/// Integer in [a, b); returns a when b <= a.
int range(int a, int b);
/// Float in [a, b], both ends included.
float range(float a, float b);
/// Float in [0, 1].
float value();
/// Raw 64-bit draw.
uint64_t next();
} // namespace lx::random
