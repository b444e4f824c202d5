/*
 * Per-thread tallies indexed by the enum's value; add, get and reset touch only the calling
 * thread's array.
 */
#include "platform/core/Stats.h"

namespace lx::stats {
namespace {
thread_local long counters[static_cast<int>(Counter::Count)] = {};
}
void add(Counter c, long n) {
    counters[static_cast<int>(c)] += n;
}
long get(Counter c) {
    return counters[static_cast<int>(c)];
}
void reset() {
    for (auto& v : counters)
        v = 0;
}
} // namespace lx::stats
