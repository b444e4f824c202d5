#pragma once
// Named physics layers (index 0..31); names come from content, one table per world.
#include <string>
#include <string_view>
#include <vector>

namespace lx::layers {
/// Index of a named layer, or -1 when no layer has that name.
int fromName(std::string_view name);
/// Name of a layer index, empty when unnamed.
std::string name(int index);
/// Replaces the current world's table; index 0 is always "Default".
void setNames(const std::vector<std::string>& names);
/// Bit mask of the named layers (unknown names add nothing).
unsigned mask(const std::vector<std::string>& names);
} // namespace lx::layers
