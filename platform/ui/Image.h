#pragma once
// A picture drawn in a RectTransform, tinted by a colour with alpha.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lx {

class Image : public Component {
  public:
    /// The picture; empty draws a plain rectangle of the colour.
    Picture picture;
    /// Tint and alpha (0 invisible, 1 opaque).
    Color color;
    /// Keep the picture's width-to-height ratio inside the rectangle.
    bool preserveAspect = false;
    /// Whether pointer presses stop at this image.
    bool raycastTarget = true;

    static void describe(Fields<Image>& f) {
        f("picture", &Image::picture);
        f("color", &Image::color);
        f("preserveAspect", &Image::preserveAspect);
        f("raycastTarget", &Image::raycastTarget);
    }
};

} // namespace lx
