#pragma once
// Keeping points inside a Boundaries box.
#include "platform/core/Math.h"
#include "utils/Boundaries.h"

namespace Orvix::Utils {

class LayerMaskExtensions {
  public:
    /// `point` with every axis clamped into `boundries` (lower bound tested first; not-a-number passes).
    static lx::Vec3 Clamp(lx::Vec3 point, const Boundaries& boundries);
};

} // namespace Orvix::Utils
