/*
 * Finds the scene's directional light and the way it shines, with null when no world is current.
 */
#include "platform/graphics/DirectionalLight.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace lx {

Vec3 DirectionalLight::direction() const {
    Vec3 d = normalized(transform().forward());
    // A zero vector falls back to straight down.
    return d == Vec3(0) ? Vec3(0, -1, 0) : d;
}

DirectionalLight* DirectionalLight::main() {
    if (!World::hasCurrent()) return nullptr;
    return World::current().scene().findObjectOfType<DirectionalLight>();
}

} // namespace lx

LX_REGISTER_COMPONENT(lx::DirectionalLight, "DirectionalLight")
