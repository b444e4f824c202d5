/*
 * Ties a collider to the physics system: enabling adds it, disabling or destroying it removes it,
 * and edits in between are reported. The link is rec_; while it is null, edits only change the
 * fields.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

#include <atomic>

namespace lx {

namespace {
// Atomic, so colliders created on different threads still get distinct serials.
std::atomic<uint64_t> gNextSerial{1};
}

Collider::Collider(ColliderShape s) : shape_(s), serial_(gNextSerial++) {}

Collider::~Collider() {
    if (rec_) rec_->system->removeCollider(this, false);
}

void Collider::onEnable() {
    PhysicsSystem::get().addCollider(this);
}
void Collider::onDisable() {
    if (rec_) rec_->system->removeCollider(this);
}

void Collider::setIsTrigger(bool t) {
    if (t == isTrigger_) return;
    isTrigger_ = t;
    shapeChanged();
}
void Collider::setCenter(Vec3 c) {
    center_ = c;
    shapeChanged();
}
void Collider::shapeChanged() {
    if (rec_) rec_->system->colliderChanged(this);
}

// The search starts at the collider's own object, so the nearest body wins; a disabled body counts
// only while it still has a physics record.
Rigidbody* Collider::attachedRigidbody() const {
    // Walk the hierarchy rather than trust the record: a reparent shows before the next step.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().getComponent<Rigidbody>();
            rb && (rb->physicsRecord() || rb->enabled()))
            return rb;
    return nullptr;
}

} // namespace lx
