#pragma once
// Weak references between scene objects: they read as empty once the target is gone.
#include <memory>

namespace lx {

/// Lifetime token that every object and component carries; expires when it is destroyed.
using LifeToken = std::shared_ptr<const char>;

/// A weak reference to a scene object, a component or a transform. Never dangles.
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.raw()), alive_(o.token()) {}

    /// The target, or nullptr when it is destroyed or was never set.
    T* get() const { return (ptr_ && !alive_.expired()) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset(T* p = nullptr) {
        ptr_ = p;
        alive_ = p ? std::weak_ptr<const char>(p->lifeToken()) : std::weak_ptr<const char>();
    }
    /// Raw pointer without the liveness check; for containers that key on identity.
    T* raw() const { return ptr_; }
    const std::weak_ptr<const char>& token() const { return alive_; }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<const char> alive_;
};

} // namespace lx
