#pragma once
// A primitive mesh drawn at its object's transform, in one material colour.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lx {

/// Primitive shapes the renderer builds in code; all fit a unit box centred on the origin.
enum class MeshShape {
    Cube,     ///< 1 x 1 x 1
    Sphere,   ///< diameter 1
    Capsule,  ///< diameter 1, height 2 along Y (like the usual capsule collider)
    Cylinder, ///< diameter 1, height 2 along Y
    Plane,    ///< 10 x 10 on the XZ plane, facing +Y
    Quad,     ///< 1 x 1 on the XY plane, facing -Z (towards a camera looking along +Z)
};

template <> struct EnumNames<MeshShape> {
    static const std::vector<std::pair<const char*, MeshShape>>& names() {
        static const std::vector<std::pair<const char*, MeshShape>> n{
            {"Cube", MeshShape::Cube},         {"Sphere", MeshShape::Sphere}, {"Capsule", MeshShape::Capsule},
            {"Cylinder", MeshShape::Cylinder}, {"Plane", MeshShape::Plane},   {"Quad", MeshShape::Quad}};
        return n;
    }
};

/// Draws a lit primitive; the material colour is the colour of the whole mesh.
class MeshRenderer : public Component {
  public:
    /// Which primitive to draw.
    MeshShape mesh = MeshShape::Cube;
    /// Material colour; alpha below 1 draws it blended after the opaque meshes.
    Color color = Color::white();
    /// Whether it darkens what lies under it in the light's shadow map.
    bool castShadows = true;
    /// Whether shadows fall on it.
    bool receiveShadows = true;
    /// 0 = matte, 1 = a bright highlight.
    float glossiness = 0.2f;

    static void describe(Fields<MeshRenderer>& f) {
        f("mesh", &MeshRenderer::mesh)("color", &MeshRenderer::color)("castShadows",
                                                                      &MeshRenderer::castShadows)(
            "receiveShadows", &MeshRenderer::receiveShadows)("glossiness", &MeshRenderer::glossiness);
    }
};

} // namespace lx
