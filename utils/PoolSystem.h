#pragma once
// A last-in, first-out pool of reusable objects (usually object pointers or references).
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace Orvix::Utils {

template <class T> class PoolSystem {
  public:
    /// A pool holding `objects`; the last one ends up on top.
    explicit PoolSystem(const std::vector<T>& objects) {
        for (const T& o : objects)
            _stack.push_back(o);
    }
    /// An empty pool with room for `size` objects before it grows.
    explicit PoolSystem(int size) {
        if (size < 0) throw std::invalid_argument("PoolSystem: size must not be negative");
        _stack.reserve(static_cast<size_t>(size));
    }

    /// Takes the top object out; logs and returns an empty T when the pool is empty.
    T GetObjectSorted() {
        if (_stack.empty()) {
            lx::log::error("No objects left in the pool!");
            return T{};
        }
        T top = _stack.back();
        _stack.pop_back();
        return top;
    }
    /// A random object, left in the pool; logs and returns an empty T when the pool is empty.
    T GetRandomObject() {
        if (_stack.empty()) {
            lx::log::error("No objects left in the pool!");
            return T{};
        }
        // Index 0 is the top, as a stack snapshot lists it.
        std::vector<T> snapshot(_stack.rbegin(), _stack.rend());
        return snapshot[static_cast<size_t>(lx::random::range(0, static_cast<int>(snapshot.size())))];
    }
    /// Puts `obj` on top (duplicates and empty values too).
    void AddToPool(T obj) { _stack.push_back(std::move(obj)); }
    /// Puts `obj` on top, then calls `action` (required).
    void DestroyObject(T obj, const std::function<void()>& action) {
        AddToPool(std::move(obj));
        if (!action) throw std::invalid_argument("PoolSystem::DestroyObject: action is missing");
        action();
    }
    size_t Count() const { return _stack.size(); }

  private:
    std::vector<T> _stack;
};

} // namespace Orvix::Utils
