/*
 * Pulls the rigid bodies found by a sphere query towards a point. The public overloads differ only
 * in what they pass to one shared helper: a layer mask or all layers, and an optional list that
 * receives the bodies.
 */
#include "utils/Magnet.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace {
void grab(lx::Vec3 position, float radius, float grabForce, unsigned mask, lx::ForceMode mode,
          std::vector<lx::Rigidbody*>* bodies) {
    // Emptied before the query, so a reused list holds only this call's bodies.
    if (bodies) bodies->clear();
    for (lx::Collider* c : lx::physics::overlapSphere(position, radius, mask)) {
        lx::Rigidbody* b = c->gameObject().getComponent<lx::Rigidbody>();
        if (!b) continue;
        lx::Vec3 p = b->position();
        lx::Vec3 dir = lx::normalized(position - p);
        float d = glm::distance(position, p);
        // Unit direction times distance restores the full offset: 3 units away with grabForce 10
        // gives a pull of 30.
        b->addForce(dir * (d * grabForce), mode);
        if (bodies) bodies->push_back(b);
    }
}
} // namespace

void Magnet::Grab(lx::Vec3 p, float r, float g) {
    grab(p, r, g, lx::kAllLayers, forceMode, nullptr);
}
void Magnet::Grab(lx::Vec3 p, float r, float g, unsigned mask) {
    grab(p, r, g, mask, forceMode, nullptr);
}
void Magnet::Grab(lx::Vec3 p, float r, float g, std::vector<lx::Rigidbody*>& bodies) {
    grab(p, r, g, lx::kAllLayers, forceMode, &bodies);
}
void Magnet::Grab(lx::Vec3 p, float r, float g, unsigned mask, std::vector<lx::Rigidbody*>& bodies) {
    grab(p, r, g, mask, forceMode, &bodies);
}
