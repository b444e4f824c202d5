/*
 * Forwards a component's calls to its owner, its scene or the current world's coroutine runner.
 * The owner is null until GameObject::attach(), so name(), transform() and a changing setEnabled()
 * need an attached component.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <typeinfo>

namespace lx {

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name();
}

const std::string& Component::typeName() const {
    if (typeName_) return *typeName_;
    // One string per thread serves every unregistered type, so the next such call overwrites the
    // text behind an earlier reference.
    static thread_local std::string fallback;
    fallback = typeid(*this).name();
    return fallback;
}

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    owner_->scene().onComponentEnabledChanged(this);
}

CoroutineId Component::startCoroutine(Co co) {
    return World::current().coroutines().start(this, std::move(co));
}
void Component::stopCoroutine(CoroutineId id) {
    World::current().coroutines().stop(id);
}
void Component::stopAllCoroutines() {
    World::current().coroutines().stopAll(this);
}

} // namespace lx
