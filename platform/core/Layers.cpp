#include "platform/core/Layers.h"

#include "platform/core/World.h"

namespace lx::layers {
namespace {
struct Table {
    std::vector<std::string> names{"Default", "TransparentFX", "IgnoreRaycast", "Character",
                                   "UI",      "Ground",        "Letter"};
};
// The current world's table: each scene load names its own world's layers only.
std::vector<std::string>& table() {
    static Table outside; // no world running (tools before their world exists)
    return World::hasCurrent() ? World::current().state<Table>().names : outside.names;
}
} // namespace

int fromName(std::string_view n) {
    auto& t = table();
    for (size_t i = 0; i < t.size() && i < 32; ++i)
        if (t[i] == n) return static_cast<int>(i);
    return -1;
}
std::string name(int i) {
    auto& t = table();
    return i >= 0 && static_cast<size_t>(i) < t.size() ? t[i] : std::string();
}
void setNames(const std::vector<std::string>& names) {
    auto& t = table();
    t = names;
    if (t.empty() || t[0] != "Default") t.insert(t.begin(), "Default");
    if (t.size() > 32) t.resize(32);
}
unsigned mask(const std::vector<std::string>& names) {
    unsigned m = 0;
    for (auto& n : names)
        if (int i = fromName(n); i >= 0) m |= 1u << i;
    return m;
}
} // namespace lx::layers
