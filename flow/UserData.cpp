/*
 * Turns a stored JSON record into a usable level number, replacing a bad value instead of
 * rejecting the record. Unsigned, signed and floating numbers are handled in turn, because the
 * JSON library keeps them apart. Every repair goes through the fail helper, so an empty problem
 * text means the number was taken as stored.
 */
#include "flow/UserData.h"

#include <cmath>
#include <limits>

namespace Orvix {

UserData UserData::FromJson(const nlohmann::json& j, std::string* problem) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    auto fail = [&](const std::string& why, std::int32_t use) {
        if (problem) *problem = why;
        return UserData{use};
    };
    if (problem) problem->clear();
    if (!j.is_object() || !j.contains("levelNo")) return fail("the saved progress has no level number", 0);
    const auto& n = j["levelNo"];
    // Must come before the signed test, which also accepts unsigned numbers: a value above
    // INT64_MAX would not survive being read as int64.
    if (n.is_number_unsigned()) {
        auto u = n.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(kMax))
            return fail("the saved level number " + n.dump() + " is too large", kMax);
        return UserData{static_cast<std::int32_t>(u)};
    }
    if (n.is_number_integer()) {
        auto s = n.get<std::int64_t>();
        if (s < 0) return fail("the saved level number " + n.dump() + " is negative", 0);
        if (s > kMax) return fail("the saved level number " + n.dump() + " is too large", kMax);
        return UserData{static_cast<std::int32_t>(s)};
    }
    if (n.is_number_float()) {
        double d = n.get<double>();
        if (!(d >= 0))
            return fail("the saved level number " + n.dump() + " is not a whole positive number", 0);
        // Has to precede the cast below, since converting a double outside the int32 range is
        // undefined.
        if (d > kMax) return fail("the saved level number " + n.dump() + " is too large", kMax);
        // Rounds down, so 3.7 gives 3. A number stored as 3.0 also lands here: it yields 3 but is
        // still reported.
        return fail("the saved level number " + n.dump() + " is not a whole number",
                    static_cast<std::int32_t>(std::floor(d)));
    }
    return fail("the saved level number " + n.dump() + " is not a number", 0);
}

} // namespace Orvix
