/*
 * Creates scene objects and changes their tag, active flag and components, telling the scene only
 * after the object holds its new state.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"

namespace lx {

GameObject::GameObject(Scene* scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(this) {}
GameObject::~GameObject() = default;

void GameObject::setTag(std::string t) {
    if (t == tag_) return;
    tag_ = std::move(t);
    if (scene_) scene_->markStructureChanged();
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Shown again where it now stands, not slid from where it was put away.
    if (active) transform().snapDrawnPose();
    scene_->onActiveChanged(this);
}

Component* GameObject::attach(std::unique_ptr<Component> c, uint8_t hooks, const std::string* typeName) {
    // Taken before the move below empties `c`. Owner, hooks and type name must be in place before
    // the scene hears of the component, since its creation and enable steps may run at once.
    Component* raw = c.get();
    raw->owner_ = this;
    raw->hooks_ = hooks;
    raw->typeName_ = typeName;
    components_.push_back(std::move(c));
    scene_->onComponentAttached(raw);
    return raw;
}

} // namespace lx
