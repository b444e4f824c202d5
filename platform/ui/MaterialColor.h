#pragma once
// The colour of the material of its object's 3D mesh; the renderer multiplies it in.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lx {

class MaterialColor : public Component {
  public:
    /// Colour and alpha of the mesh.
    Color color;

    static void describe(Fields<MaterialColor>& f) { f("color", &MaterialColor::color); }
};

} // namespace lx
