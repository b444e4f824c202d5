#pragma once
// Screen canvas: UI laid out at a reference resolution and scaled to the window.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lx {

/// Root of a screen UI tree; everything below it with a RectTransform is laid out on the screen.
class Canvas : public Component {
  public:
    /// Size in canvas units the layout was authored for.
    Vec2 referenceResolution{720, 1280};
    /// 0 scales with the width, 1 with the height, between them a blend (logarithmic).
    float matchWidthOrHeight = 0.5f;
    /// Canvases with a higher order are drawn over, and hit before, lower ones.
    int sortOrder = 0;

    /// Screen pixels per canvas unit at the current window size.
    float scaleFactor() const;
    /// Canvas size in canvas units (the window size divided by the scale factor).
    Vec2 size() const;

    static void describe(Fields<Canvas>& f) {
        f("referenceResolution", &Canvas::referenceResolution);
        f("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
        f("sortOrder", &Canvas::sortOrder);
    }
};

} // namespace lx
