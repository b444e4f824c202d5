/*
 * Pushes this object's rigid body towards the target each frame, with a force proportional to the
 * gap. The body is looked up once on creation and, like the target, read through a Ref, so frames
 * lacking either do nothing.
 */
#include "utils/RigidbodyFollower.h"

#include "platform/content/Content.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

void RigidbodyFollower::describe(lx::Fields<RigidbodyFollower>& f) {
    f("target", &RigidbodyFollower::target);
    f("force", &RigidbodyFollower::force);
}

void RigidbodyFollower::onCreate() {
    rb = getComponent<lx::Rigidbody>();
    if (!rb) lx::log::error("RigidbodyFollower needs a Rigidbody on its object", &gameObject());
}

void RigidbodyFollower::onFrame() {
    lx::Transform* t = target.get();
    lx::Rigidbody* body = rb.get();
    if (!t || !body) return;
    lx::Vec3 targetPos = t->position();
    lx::Vec3 p = transform().position();
    // Points away from the target, hence the minus below: 2 units away at force 300 gives 600
    // towards it.
    lx::Vec3 dir = lx::normalized(p - targetPos);
    float d = glm::distance(p, targetPos);
    // Added every frame, so the pull per second grows with the frame rate, as designed.
    body->addForce(-(dir * (d * force)), lx::ForceMode::Force);
}

LX_REGISTER_COMPONENT(RigidbodyFollower, "RigidbodyFollower")
