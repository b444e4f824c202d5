#include "flow/PlayerScore.h"

namespace Orvix {

PlayerScore::Source& PlayerScore::source() {
    // Function-local so a board's registration at start-up never runs before it exists.
    static Source s;
    return s;
}

std::optional<PlayerPoints> PlayerScore::Read() {
    auto& s = source();
    return s ? s() : std::nullopt;
}

} // namespace Orvix
