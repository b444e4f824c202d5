#pragma once
// Base of every behaviour attached to a scene object.
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace lx {

class GameObject;
class Transform;
class Collider;
struct Contact;
class Scene;

class Component {
  public:
    virtual ~Component();
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    /// The object this component is attached to.
    GameObject& gameObject() const { return *owner_; }
    /// The object's transform.
    Transform& transform() const;
    /// The object's name.
    const std::string& name() const;
    /// Registered type name ("WordArea"), or the C++ name when unregistered.
    const std::string& typeName() const;

    /// Whether the component itself is switched on.
    bool enabled() const { return enabled_; }
    /// Switches the component on or off; runs the enable or disable step when its object is active.
    void setEnabled(bool e);
    /// True while enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const { return running_; }

    // --- lifecycle moments; each says what exists when it runs -------------------------
    /// Once, when its object first becomes active; every object of the same batch exists.
    virtual void onCreate() {}
    /// Each time it becomes active and enabled; after every creation step of its batch.
    virtual void onEnable() {}
    /// Each time it stops being active and enabled, also before it is destroyed.
    virtual void onDisable() {}
    /// Once, before its first frame; after all creation and enable steps of its batch.
    virtual void onStart() {}
    /// Every frame while active; opt-in, the loop visits only overriders.
    virtual void onFrame() {}
    /// Every physics step (fixed scaled time) while active; opt-in like onFrame.
    virtual void onPhysicsStep() {}
    /// A collider entered a trigger of this object (or this object's collider entered a trigger).
    virtual void onTriggerEnter(Collider& /*other*/) {}
    /// The counterpart of onTriggerEnter.
    virtual void onTriggerExit(Collider& /*other*/) {}
    /// A solid contact began with another collider.
    virtual void onContact(const Contact& /*contact*/) {}
    /// Right before the component is freed.
    virtual void onDestroy() {}

    /// Starts a sequence hosted by this component; it runs now up to its first wait.
    CoroutineId startCoroutine(Co co);
    /// Ends one sequence of this component.
    void stopCoroutine(CoroutineId id);
    /// Ends all sequences of this component.
    void stopAllCoroutines();

    template <class T> T* getComponent() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;

    const LifeToken& lifeToken() const { return life_; }

    // Engine bookkeeping, not for game code.
    enum Hook : uint8_t { kFrameHook = 1, kPhysicsHook = 2 };
    struct Internal;

  private:
    friend class GameObject;
    friend class Scene;
    friend struct Internal;
    GameObject* owner_ = nullptr;
    LifeToken life_ = std::make_shared<const char>(0);
    const std::string* typeName_ = nullptr;
    uint8_t hooks_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool running_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    int frameIndex_ = -1;
    int physicsIndex_ = -1;
};

/// Which opt-in hooks a component type overrides.
template <class T> constexpr uint8_t detectHooks() {
    uint8_t h = 0;
    if constexpr (!std::is_same_v<decltype(&T::onFrame), void (Component::*)()>) h |= Component::kFrameHook;
    if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>)
        h |= Component::kPhysicsHook;
    return h;
}

namespace detail {

/// dynamic_cast<T*>(c) for lookups made every frame. The cast compares type names along the
/// class's bases at each call; its answer depends only on the component's class, so each class's
/// answer (the pointer's offset, or none) is kept per thread the first time it is asked.
template <class T> T* componentCast(Component* c) {
    if (!c) return nullptr;
    constexpr std::ptrdiff_t kNone = std::numeric_limits<std::ptrdiff_t>::min();
    constexpr size_t kSlots = 64;
    struct Answer {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
    };
    static thread_local std::array<Answer, kSlots> answers{};
    const std::type_info* type = &typeid(*c);
    const size_t h = size_t(reinterpret_cast<uintptr_t>(type) >> 4);
    for (size_t i = 0; i < kSlots; ++i) {
        Answer& a = answers[(h + i) % kSlots];
        if (a.type == type)
            return a.offset == kNone ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + a.offset);
        if (!a.type) {
            T* p = dynamic_cast<T*>(c);
            a.offset = p ? reinterpret_cast<char*>(p) - reinterpret_cast<char*>(c) : kNone;
            a.type = type;
            return p;
        }
    }
    return dynamic_cast<T*>(c); // more classes than slots: asked as it is
}

} // namespace detail

} // namespace lx
