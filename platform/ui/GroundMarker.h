#pragma once
// A ring lying flat on the ground under its object, drawn over the ground and, dimmed, through
// whatever stands in front of it, so it can always be seen.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lx {

class GroundMarker : public Component {
  public:
    /// Outer radius in world units at scale 1; the ring is a quarter of it wide, with a faint fill.
    float radius = 0.9f;
    /// Tint and alpha where nothing covers the ring.
    Color color{1, 1, 1, 0.9f};
    /// Alpha factor of the parts that something in front covers (0 hides them).
    float hiddenAlpha = 0.6f;

    static void describe(Fields<GroundMarker>& f) {
        f("radius", &GroundMarker::radius);
        f("color", &GroundMarker::color);
        f("hiddenAlpha", &GroundMarker::hiddenAlpha);
    }
};

} // namespace lx
