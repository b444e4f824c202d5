/*
 * Turns anchors, pivot and offsets into rectangles, first in canvas units and then in screen
 * pixels. The work is recursive: unscaledRect() starts from the parent's canvasRect(), which has
 * already applied the parent's own scale. Nothing is cached, so a change to an ancestor shows in
 * the next call, and each call walks up the hierarchy again.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace lx {

namespace {
RectTransform* parentRect(const RectTransform& r) {
    for (Transform* p = r.transform().parent(); p; p = p->parent()) {
        // Tested before RectTransform, so a rectangle on the canvas object itself is passed over
        // and Canvas::size() serves as the parent.
        if (p->gameObject().getComponent<Canvas>()) return nullptr;
        if (auto* pr = p->gameObject().getComponent<RectTransform>()) return pr;
    }
    return nullptr;
}
} // namespace

Canvas* RectTransform::canvas() const {
    return getComponentInParent<Canvas>();
}

Rect RectTransform::unscaledRect() const {
    Rect parent;
    if (RectTransform* p = parentRect(*this)) {
        parent = p->canvasRect();
    } else if (Canvas* c = canvas()) {
        parent.size = c->size();
    }
    Vec2 aMin = parent.min + parent.size * anchorMin;
    Vec2 aMax = parent.min + parent.size * anchorMax;
    Vec2 size = (aMax - aMin) + sizeDelta;
    // In a parent 720 wide starting at 0, the default anchors, pivot and sizeDelta put the pivot
    // at 360 and the rectangle from 310 to 410.
    Vec2 pivotPos = aMin + (aMax - aMin) * pivot + anchoredPosition;
    return Rect{pivotPos - size * pivot, size};
}

Rect RectTransform::canvasRect() const {
    Rect r = unscaledRect();
    // The object's own scale shrinks or grows the rectangle about its pivot (parents' scale is in theirs).
    Vec3 s = transform().localScale();
    Vec2 pivotPos = r.min + r.size * pivot;
    Vec2 size = r.size * Vec2(s.x, s.y);
    return Rect{pivotPos - size * pivot, size};
}

Rect RectTransform::screenRect() const {
    Rect r = canvasRect();
    float k = 1;
    if (Canvas* c = canvas()) k = c->scaleFactor();
    return Rect{r.min * k, r.size * k};
}

Vec2 RectTransform::inheritedScale() const {
    Vec2 k(1);
    for (const RectTransform* r = this; r; r = parentRect(*r)) {
        Vec3 s = r->transform().localScale();
        k *= Vec2(s.x, s.y);
    }
    return k;
}

LX_REGISTER_COMPONENT(lx::RectTransform, "RectTransform")

} // namespace lx
