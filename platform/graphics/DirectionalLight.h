#pragma once
// Sun light: shines along its object's +Z, plus a flat ambient term.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lx {

class DirectionalLight : public Component {
  public:
    /// Light colour.
    Color color{1, 0.96f, 0.88f, 1};
    /// Multiplier of the light colour.
    float intensity = 0.75f;
    /// Light that reaches every surface, shadowed or not.
    Color ambient{0.36f, 0.4f, 0.48f, 1};
    /// Whether runners and cubes cast shadows from this light.
    bool shadows = true;
    /// How dark a fully shadowed surface is (0 = no shadow, 1 = ambient only).
    float shadowStrength = 0.75f;

    static void describe(Fields<DirectionalLight>& f) {
        f("color", &DirectionalLight::color)("intensity", &DirectionalLight::intensity)(
            "ambient", &DirectionalLight::ambient)("shadows", &DirectionalLight::shadows)(
            "shadowStrength", &DirectionalLight::shadowStrength);
    }

    /// Direction the light travels in world space (unit).
    Vec3 direction() const;
    /// The first active light of the running scene, or nullptr.
    static DirectionalLight* main();
};

} // namespace lx
