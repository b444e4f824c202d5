// Registration of the configuration records that have no source file of their own.
#include "flow/CameraSetting.h"
#include "flow/GameConfig.h"
#include "flow/LevelConfig.h"
#include "flow/UserInput.h"

#include <cstdio>

#include <cmath>
#include <string>

namespace Orvix::SOCodes {

namespace ConfigChecks {
namespace {
// "%g" keeps up to six significant digits and drops trailing zeros, so 2.50 reads "2.5"; 32 bytes
// hold any such result.
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}
} // namespace

void speed(const float& v, lx::LoadContext& c) {
    // Written as a negated range so that NaN, which fails every comparison, is rejected too. 0
    // fails and 100 passes.
    if (!(v > 0 && v <= 100))
        c.fail("runners cannot move at " + num(v) + "; the speed must be above 0 and at most 100");
}

void respawn(const lx::Vec2& v, lx::LoadContext& c) {
    // x is the shortest wait and y the longest. Equal ends pass (3 to 3), while 5 to 2 fails.
    if (!(v.x >= 0 && v.x <= v.y && v.y <= 60))
        c.fail("a taken cube must come back: " + num(v.x) + " to " + num(v.y) +
               " seconds is not a range within 0 to 60");
}

void bounds(const Orvix::Utils::Boundaries& b, lx::LoadContext& c) {
    // x and z need a real extent, but y may be flat: ymin equal to ymax passes.
    if (!(b.xmin < b.xmax && b.zmin < b.zmax && !(b.ymin > b.ymax)))
        c.fail("the runners' bounds are inverted or empty (each minimum must be below its maximum)");
}
} // namespace ConfigChecks

LX_REGISTER_ASSET(GameConfig, "GameConfig")
LX_REGISTER_ASSET(UserInput, "UserInput")
LX_REGISTER_ASSET(CameraSetting, "CameraSetting")
LX_REGISTER_ASSET(LevelConfig, "LevelConfig")
} // namespace Orvix::SOCodes
