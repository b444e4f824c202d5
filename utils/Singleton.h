#pragma once
// Component base whose Instance() finds the one active object of its type in the scene.
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include <typeinfo>

namespace Orvix::Utils {

namespace detail {
/// The full C++ name of a type, namespaces included.
std::string TypeFullName(const std::type_info& t);
} // namespace detail

template <class T> class Singleton : public lx::Component {
  public:
    /// The cached instance, searched for again while empty (a destroyed one counts as empty).
    static T* Instance() {
        if (m_ShuttingDown) {
            lx::log::warning("[Singleton] Instance '" + detail::TypeFullName(typeid(T)) +
                             "' already destroyed. Returning null.");
            return nullptr;
        }
        if (!lx::World::hasCurrent()) return nullptr;
        // Cached per world: two worlds in one process each find their own.
        lx::Ref<T>& m_Instance = lx::World::current().template state<Cached>().instance;
        if (!m_Instance) m_Instance.reset(lx::scene().template findObjectOfType<T>());
        return m_Instance.get();
    }
    /// Set while the application shuts down, so late callers get nothing instead of a stale object.
    static void SetShuttingDown(bool v) { m_ShuttingDown = v; }

  private:
    struct Cached {
        lx::Ref<T> instance;
    };
    static inline bool m_ShuttingDown = false;
};

} // namespace Orvix::Utils
