#pragma once
// Finds what would make a level impossible to win before anyone plays it: the word, its boards'
// slots, the letter pool, the field and the runners, read from a build of the level that runs no
// lifecycle step.
#include "platform/core/Scene.h"

#include <string>
#include <string_view>
#include <vector>

namespace Code::LevelCheck {

/// Problems of the level template, one line each, starting with `file` and the field's path;
/// empty when the level can be won.
std::vector<std::string> check(const lx::Prefab& level, const std::string& file);

/// Problems of the game data every level plays with (its letter cube template), one line each.
std::vector<std::string> checkGameData();

/// Whether the game's text font holds a glyph for this 16-bit unit (a cube shows one unit).
bool drawable(char16_t unit);

} // namespace Code::LevelCheck
