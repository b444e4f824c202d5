#pragma once
// The player's progress: the only state kept between launches.
#include "platform/content/Fields.h"

#include <cstdint>
#include <string>

namespace Orvix {

struct UserData {
    /// Zero-based number of the level the player is on.
    std::int32_t levelNo = 0;

    /// A record with levelNo 0.
    static UserData Defaults() { return UserData{}; }

    /// Save-store key of the record.
    static constexpr const char* kKey = "UserData";
    /// The record as stored: {"levelNo": n}.
    nlohmann::json ToJson() const { return {{"levelNo", levelNo}}; }
    /// Reads a stored record. A number that is not a whole number in 0..INT32_MAX is repaired
    /// (missing or not a number: 0; negative: 0; too large: INT32_MAX) and `problem` says why.
    static UserData FromJson(const nlohmann::json& j, std::string* problem = nullptr);

    static void describe(lx::Fields<UserData>& f) { f("levelNo", &UserData::levelNo); }
    bool operator==(const UserData&) const = default;
};

} // namespace Orvix
