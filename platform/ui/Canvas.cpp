/*
 * Works out how many screen pixels a canvas unit covers, and the canvas size that follows.
 */
#include "platform/ui/Canvas.h"

#include "platform/ui/Ui.h"

#include <cmath>

namespace lx {

float Canvas::scaleFactor() const {
    Vec2 screen = ui::system().screenSize;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // With 720x1280 as reference, a 1440x1280 window gives w = 1, h = 0; matching 0.5 yields
    // 2^0.5, about 1.41.
    float w = std::log2(screen.x / referenceResolution.x);
    float h = std::log2(screen.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(w + (h - w) * m);
}

Vec2 Canvas::size() const {
    return ui::system().screenSize / scaleFactor();
}

LX_REGISTER_COMPONENT(lx::Canvas, "Canvas")

} // namespace lx
