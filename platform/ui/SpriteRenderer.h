#pragma once
// A flat picture in the 3D world, facing along its object's forward axis.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lx {

class SpriteRenderer : public Component {
  public:
    /// The picture.
    Picture sprite;
    /// Tint and alpha.
    Color color;
    /// Size in world units (width, height) at scale 1.
    Vec2 size{1, 1};

    static void describe(Fields<SpriteRenderer>& f) {
        f("sprite", &SpriteRenderer::sprite);
        f("color", &SpriteRenderer::color);
        f("size", &SpriteRenderer::size);
    }
};

} // namespace lx
