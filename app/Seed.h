#pragma once
// Seeds on the command line: decimal whole numbers from 0 to 18446744073709551615. Anything else
// (a sign, a fraction, hex, a number past the range) is refused, never folded into some other seed.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace app {

inline constexpr const char* kSeedRange = "0..18446744073709551615";

/// The seed a text names, or nothing when it is not a decimal number in kSeedRange.
inline std::optional<std::uint64_t> parseSeed(const std::string& text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

/// Refuses a --seed outside kSeedRange before CLI11 would fold it (-1 into the largest seed).
inline CLI::Validator seedCheck() {
    return CLI::Validator(
        [](std::string& text) {
            return parseSeed(text) ? std::string() : std::string("a seed is a whole number in ") + kSeedRange;
        },
        "SEED");
}

} // namespace app
