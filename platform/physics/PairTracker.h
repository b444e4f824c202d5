#pragma once
// Which pairs of colliders touch, step to step, and the notices that follow: a trigger pair that
// starts touching enters and exits when it ends, a solid pair that starts touching makes one
// contact. Knows colliders by serial and an opaque handle only, so it needs no physics library.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lx::physics {

class PairTracker {
  public:
    enum class Kind { Enter, Exit, Contact };

    /// One pair that has contact points this step: serials with a < b, each side's handle, whether
    /// either side is a trigger and whether any point is at distance 0 or less. `tag` is the
    /// caller's, handed back in the notice.
    struct Touch {
        uint64_t a, b;
        const void* ha;
        const void* hb;
        bool trigger;
        bool touching;
        size_t tag;
    };

    struct Notice {
        Kind kind;
        uint64_t a, b;
        const void* ha;
        const void* hb;
        /// The tag of the touch that began the pair; kNoTag for exits.
        size_t tag;
    };
    static constexpr size_t kNoTag = ~size_t{0};

    /// Merges this step's touches (sorted by a, then b; one per pair) with the pairs of the last
    /// step. A pair begins when it first touches and lasts while it has points. Appends the
    /// notices in delivery order: trigger exits, trigger enters, contacts, each in pair order.
    void step(const std::vector<Touch>& touches, std::vector<Notice>& out);

    /// At an enter's or contact's turn: whether its pair is still tracked, and if so marks it heard
    /// (a heard trigger pair ends with an exit). False once either collider left in the meantime.
    bool claim(Kind kind, uint64_t a, uint64_t b);

    /// Forgets every pair of the collider with handle `h`; heard trigger pairs add an exit to
    /// `exits` when it is given.
    void drop(const void* h, std::vector<Notice>* exits);

    /// Forgets every pair without a notice.
    void clear();

    size_t triggerPairs() const { return triggers_.size(); }
    size_t contactPairs() const { return contacts_.size(); }

  private:
    struct Pair {
        uint64_t a, b;
        const void* ha;
        const void* hb;
        bool heard;
    };
    void merge(bool triggerKind, const std::vector<Touch>& touches, std::vector<Pair>& old,
               std::vector<Notice>& exits, std::vector<Notice>& begins);
    static Pair* find(std::vector<Pair>& v, uint64_t a, uint64_t b);

    std::vector<Pair> triggers_, contacts_, next_;
    std::vector<Notice> begins_;
};

} // namespace lx::physics
