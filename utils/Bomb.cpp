/*
 * Pushes rigid bodies away from a point: a sphere query finds the colliders, and each body found
 * on a collider's own object gets an explosion impulse. The public overloads all end in one helper
 * and differ only in the layer mask and in whether the bodies hit are reported.
 */
#include "utils/Bomb.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace Code::Utils {

namespace {
// `bodies` may be null when the caller wants no list. A given list is emptied first, so it holds
// this blast's bodies only, and a body with two colliders in range is pushed and listed twice.
void explode(lx::Vec3 position, float radius, float force, float upwards, unsigned mask,
             std::vector<lx::Rigidbody*>* bodies) {
    if (bodies) bodies->clear();
    for (lx::Collider* c : lx::physics::overlapSphere(position, radius, mask)) {
        // Only a body on the collider's own object counts, not one on a parent.
        lx::Rigidbody* b = c->gameObject().getComponent<lx::Rigidbody>();
        if (!b) continue;
        b->addExplosionForce(force, position, radius, upwards, lx::ForceMode::Impulse);
        if (bodies) bodies->push_back(b);
    }
}
} // namespace

void Bomb::Explode(lx::Vec3 p, float r, float f, float up) {
    explode(p, r, f, up, lx::kAllLayers, nullptr);
}
void Bomb::Explode(lx::Vec3 p, float r, float f, float up, unsigned mask) {
    explode(p, r, f, up, mask, nullptr);
}
void Bomb::Explode(lx::Vec3 p, float r, float f, float up, std::vector<lx::Rigidbody*>& bodies) {
    explode(p, r, f, up, lx::kAllLayers, &bodies);
}
void Bomb::Explode(lx::Vec3 p, float r, float f, float up, unsigned mask,
                   std::vector<lx::Rigidbody*>& bodies) {
    explode(p, r, f, up, mask, &bodies);
}

} // namespace Code::Utils
