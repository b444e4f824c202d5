#pragma once
// The set of live scene objects, their lifecycle, lookups and templates.
#include "platform/core/GameObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lx {

class Scene;

namespace detail {
/// A small number of its own for each type looked up by type, from 0 up, handed out once.
size_t nextTypeSlot();
template <class T> size_t typeSlot() {
    static const size_t slot = nextTypeSlot();
    return slot;
}
} // namespace detail

/// A template of an object tree that can be instantiated many times.
class Prefab {
  public:
    virtual ~Prefab() = default;
    /// Builds the tree under `parent` (or at the root); lifecycle steps run after the build.
    virtual GameObject* build(Scene& scene, Transform* parent) const = 0;
    /// Content path of the template, for messages.
    virtual const std::string& path() const = 0;
};
using PrefabRef = std::shared_ptr<const Prefab>;

/// A template made in code: the builder fills the given root.
class CodePrefab : public Prefab {
  public:
    CodePrefab(std::string name, std::function<void(GameObject&)> fill)
        : name_(std::move(name)), fill_(std::move(fill)) {}
    GameObject* build(Scene& scene, Transform* parent) const override;
    const std::string& path() const override { return name_; }

  private:
    std::string name_;
    std::function<void(GameObject&)> fill_;
};

class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// Makes an object under `parent` (or at the root), active; lifecycle steps as for addComponent.
    GameObject* createObject(std::string name, Transform* parent = nullptr);

    /// Instantiates a template under `parent`, keeping the template's local pose.
    GameObject* instantiate(const Prefab& prefab, Transform* parent = nullptr);
    /// Instantiates a template at a world position and rotation.
    GameObject* instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent = nullptr);

    /// Destroys the object at the end of the frame.
    void destroy(GameObject* go);
    /// Destroys the component at the end of the frame.
    void destroy(Component* c);
    /// Destroys at once: disable steps, destroy steps, then the memory goes.
    void destroyImmediate(GameObject* go);
    void destroyImmediate(Component* c);
    /// Keeps a root object alive across scene reloads. A later build of the same authored object
    /// (same origin) is a copy: it is removed before any of its components is created.
    void keepAcrossReloads(GameObject* go);

    /// First active component of type T in hierarchy order, or nullptr.
    template <class T> T* findObjectOfType(bool includeInactive = false) const {
        if (!includeInactive) {
            const std::vector<void*>& list = activeOfType<T>();
            return list.empty() ? nullptr : static_cast<T*>(list.front());
        }
        T* found = nullptr;
        for (GameObject* r : roots_) {
            r->visit(true, [&](const GameObject& g) {
                for (auto& c : g.components()) {
                    if (c->destroyed_) continue;
                    if (auto p = detail::componentCast<T>(c.get())) {
                        found = p;
                        return false;
                    }
                }
                return true;
            });
            if (found) break;
        }
        return found;
    }
    /// All active components of type T in hierarchy order.
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        if (!includeInactive) {
            const std::vector<void*>& list = activeOfType<T>();
            out.reserve(list.size());
            for (void* p : list)
                out.push_back(static_cast<T*>(p));
            return out;
        }
        for (GameObject* r : roots_)
            r->visit(true, [&](const GameObject& g) {
                for (auto& c : g.components()) {
                    if (c->destroyed_) continue;
                    if (auto p = detail::componentCast<T>(c.get())) out.push_back(p);
                }
                return true;
            });
        return out;
    }
    /// Calls f on each active component of type T in hierarchy order until it returns false,
    /// without making a list (for lookups made every frame).
    template <class T, class F> void visitObjectsOfType(F&& f) const {
        for (void* p : activeOfType<T>())
            if (!f(static_cast<T*>(p))) return;
    }
    /// Number of changes so far that can alter what a lookup by type finds.
    uint64_t structureVersion() const { return structureVersion_; }
    /// First active root-or-descendant object with this name.
    GameObject* find(std::string_view name) const;

    const std::vector<GameObject*>& roots() const { return roots_; }
    size_t objectCount() const { return storage_.size(); }
    size_t componentCount() const;

    /// Disables and destroys every object that is not kept across reloads.
    void clear();

    // --- run by the main loop ----------------------------------------------------------
    void runStarts();
    void runFrame();
    void runPhysicsStep();
    void flushDestroyed();

    // --- engine bookkeeping ------------------------------------------------------------
    void onActiveChanged(GameObject* go);
    void onComponentEnabledChanged(Component* c);
    void onComponentAttached(Component* c);
    void onParentChanged(GameObject* go, Transform* oldParent);
    /// While a build runs, lifecycle steps wait until the outermost build ends.
    void beginBuild() { ++buildDepth_; }
    void endBuild();
    bool building() const { return buildDepth_ > 0; }

  private:
    friend class GameObject;
    friend class Transform;
    // Lookups by type run many times a frame while the hierarchy rarely changes between them, so each
    // type's active matches are kept (as T*, type-erased) until the next structural change.
    struct TypeMatches {
        uint64_t version = ~uint64_t(0);
        std::vector<void*> list;
    };
    template <class T> const std::vector<void*>& activeOfType() const {
        // By the type's own number: a map by type would hash the type's name at every lookup.
        const size_t slot = detail::typeSlot<T>();
        if (slot >= typeMatches_.size()) typeMatches_.resize(slot + 1);
        TypeMatches& m = typeMatches_[slot];
        if (m.version != structureVersion_) {
            m.list.clear();
            for (GameObject* r : roots_)
                r->visit(false, [&](const GameObject& g) {
                    for (auto& c : g.components()) {
                        if (c->destroyed_ || !c->enabled()) continue;
                        if (auto p = detail::componentCast<T>(c.get())) m.list.push_back(p);
                    }
                    return true;
                });
            m.version = structureVersion_;
        }
        return m.list;
    }
    // Something a lookup by type could see has changed: cached matches are stale.
    void markStructureChanged() { ++structureVersion_; }
    void activateTree(GameObject* root);
    void deactivateTree(GameObject* root);
    void refreshActive(GameObject* go);
    void enableComponent(Component* c);
    void disableComponent(Component* c);
    void registerHooks(Component* c);
    void unregisterHooks(Component* c);
    void destroyComponentNow(Component* c);
    void freeTree(GameObject* go);
    void removeRoot(GameObject* go);
    void sortInHierarchyOrder(std::vector<GameObject*>& objs) const;
    void dropCopiesOfKept();
    GameObject* instantiatePlaced(const Prefab& prefab, Transform* parent, const std::pair<Vec3, Quat>* pose);
    void createThenEnable(const std::vector<GameObject*>& objs);
    void noteBuilt(GameObject* go);
    template <void (Component::*step)()>
    void runHookList(std::vector<Component*>& list, bool& holes, int Component::*index);

    std::vector<std::unique_ptr<GameObject>> storage_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> frameList_;
    std::vector<Component*> physicsList_;
    bool frameListHoles_ = false, physicsListHoles_ = false;
    int iterating_ = 0;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<GameObject>> pendingObjects_;
    std::vector<Ref<Component>> pendingComponents_;
    std::vector<GameObject*> builtRoots_;
    int buildDepth_ = 0;
    bool anyKept_ = false;
    uint64_t structureVersion_ = 0;
    mutable std::vector<TypeMatches> typeMatches_;
};

/// Calls a lifecycle step; an error that escapes it is logged and the game goes on.
void callSafely(Component* c, void (Component::*step)());

} // namespace lx
