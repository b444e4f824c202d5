#pragma once
// Content files read, changed and written back by the tests that break them on purpose.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>

namespace lxtest {

inline nlohmann::json readJson(const std::filesystem::path& p) {
    std::ifstream f(p);
    return nlohmann::json::parse(f);
}

/// Reads `file`, lets `change` edit it and writes it back.
inline void editJson(const std::filesystem::path& file, const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json j = readJson(file);
    change(j);
    std::ofstream(file) << j.dump(1);
}

} // namespace lxtest
