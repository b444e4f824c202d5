#pragma once
// The four states a round passes through; kept by the hub and by the shared configuration.
#include <cstdint>

enum class GameState : std::int32_t { Boot = 0, Game = 1, Win = 2, Fail = 3 };
