#pragma once
// A typed list of callbacks that subscribers add and remove by id.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace lx {

/// Callbacks run in subscription order; safe to add or remove while it is being raised.
template <class... Args> class Notice {
  public:
    using Id = uint64_t;
    /// Adds a callback; the id removes it again.
    Id add(std::function<void(Args...)> fn) {
        Id id = next_++;
        entries_.push_back({id, std::move(fn)});
        return id;
    }
    /// Removes a callback; unknown ids are ignored.
    void remove(Id id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->id == id) {
                entries_.erase(it);
                return;
            }
    }
    /// Runs every callback present when the raise starts.
    void raise(Args... args) const {
        auto copy = entries_;
        for (auto& e : copy)
            e.fn(args...);
    }
    size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

  private:
    struct Entry {
        Id id;
        std::function<void(Args...)> fn;
    };
    std::vector<Entry> entries_;
    Id next_ = 1;
};

} // namespace lx
