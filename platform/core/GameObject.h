#pragma once
// A named scene object with a transform and components.
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace lx {

class Scene;

class GameObject {
  public:
    GameObject(Scene* scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }

    /// Its own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every ancestor.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activates or deactivates; runs enable or disable steps down the hierarchy.
    void setActive(bool active);

    /// Physics layer index (0 = "Default").
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }
    /// Free text tag for designers.
    const std::string& tag() const { return tag_; }
    /// A new tag can change what lookups by tag find, like a change of the hierarchy.
    void setTag(std::string t);

    /// Adds a component; runs its creation and enable steps at once when active (outside a build).
    template <class T> T* addComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        attach(std::move(c), detectHooks<T>(), nullptr);
        return raw;
    }
    /// Attaches an already made component (used by content loading).
    Component* attach(std::unique_ptr<Component> c, uint8_t hooks, const std::string* typeName);

    /// First component of type T on this object (active or not), or nullptr.
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto p = detail::componentCast<T>(c.get())) return p;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto p = detail::componentCast<T>(c.get())) out.push_back(p);
        return out;
    }
    /// First T on this object or its descendants, depth first; active ones unless asked.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        visit(includeInactive, [&](const GameObject& g) {
            if (!found) found = g.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        visit(includeInactive, [&](const GameObject& g) {
            for (auto* p : g.getComponents<T>())
                out.push_back(p);
            return true;
        });
        return out;
    }
    /// First T on this object or its ancestors.
    template <class T> T* getComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto p = t->gameObject().getComponent<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Depth-first walk; `fn` returns false to stop. Inactive subtrees are skipped unless asked.
    template <class F> bool visit(bool includeInactive, F&& fn) const {
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!fn(*this)) return false;
        for (Transform* c : transform_.children())
            if (!c->gameObject().visit(includeInactive, fn)) return false;
        return true;
    }

    const LifeToken& lifeToken() const { return life_; }
    bool isDestroyed() const { return destroying_; }
    /// Which authored object it was built from (the same for every build of that object); 0: none.
    uint64_t origin() const { return origin_; }
    void setOrigin(uint64_t o) { origin_ = o; }

  private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    Scene* scene_;
    std::string name_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    LifeToken life_ = std::make_shared<const char>(0);
    std::string tag_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    bool persistent_ = false;
    size_t storageIndex_ = 0;
    uint64_t origin_ = 0;
};

template <class T> T* Component::getComponent() const {
    return owner_->getComponent<T>();
}
template <class T> T* Component::getComponentInChildren(bool inc) const {
    return owner_->getComponentInChildren<T>(inc);
}
template <class T> std::vector<T*> Component::getComponentsInChildren(bool inc) const {
    return owner_->getComponentsInChildren<T>(inc);
}
template <class T> T* Component::getComponentInParent() const {
    return owner_->getComponentInParent<T>();
}

} // namespace lx
