#pragma once
// A rectangle anchored inside its parent's rectangle (or the canvas), in canvas units.
// Screen coordinates are pixels from the bottom-left corner, y up (as viewport points).
// The object's Transform local scale scales the rectangle about its pivot.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lx {

class Canvas;

/// Axis-aligned rectangle: lower-left corner and size.
struct Rect {
    /// Lower-left corner and size, in the rectangle's units.
    Vec2 min{0};
    Vec2 size{0};
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    /// Whether p lies inside or on the border.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
  public:
    /// Lower-left anchor as a fraction of the parent rectangle.
    Vec2 anchorMin{0.5f, 0.5f};
    /// Upper-right anchor as a fraction of the parent rectangle.
    Vec2 anchorMax{0.5f, 0.5f};
    /// Point of the rectangle, as a fraction of its size, that sits at the anchored position.
    Vec2 pivot{0.5f, 0.5f};
    /// Size added to the anchors' span, in canvas units.
    Vec2 sizeDelta{100, 100};
    /// Offset of the pivot from the anchors' reference point, in canvas units.
    Vec2 anchoredPosition{0, 0};

    /// Rectangle in canvas units (the canvas covers (0,0) to Canvas::size()), scale applied.
    Rect canvasRect() const;
    /// Rectangle in screen pixels.
    Rect screenRect() const;
    /// Product of this rectangle's scale and its parent rectangles' (a pressed button's label
    /// shrinks with it, text and all).
    Vec2 inheritedScale() const;
    /// The canvas this rectangle belongs to, or nullptr.
    Canvas* canvas() const;

    static void describe(Fields<RectTransform>& f) {
        f("anchorMin", &RectTransform::anchorMin);
        f("anchorMax", &RectTransform::anchorMax);
        f("pivot", &RectTransform::pivot);
        f("sizeDelta", &RectTransform::sizeDelta);
        f("anchoredPosition", &RectTransform::anchoredPosition);
    }

  private:
    Rect unscaledRect() const;
};

} // namespace lx
