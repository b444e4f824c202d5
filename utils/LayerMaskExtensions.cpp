/*
 * Limits a point to an axis-aligned box, one axis at a time; a point already inside comes back
 * unchanged.
 */
#include "utils/LayerMaskExtensions.h"

namespace Orvix::Utils {

namespace {
float clampAxis(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
} // namespace

lx::Vec3 LayerMaskExtensions::Clamp(lx::Vec3 p, const Boundaries& b) {
    return {clampAxis(p.x, b.xmin, b.xmax), clampAxis(p.y, b.ymin, b.ymax), clampAxis(p.z, b.zmin, b.zmax)};
}

} // namespace Orvix::Utils
