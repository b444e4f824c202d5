#pragma once
// The one game-wide random generator; seeded from --seed so headless runs repeat.
#include <cstdint>

namespace lx::random {
/// Reseeds the generator.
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
