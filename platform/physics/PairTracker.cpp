/*
 * Compares this step's touching pairs with those remembered from the last one and turns the
 * differences into notices. step() runs the same merge once for triggers and once for contacts,
 * appending to a shared output in delivery order; claim() later confirms a begun pair at its turn,
 * and drop() removes a collider's pairs. The merge and the lookup both rely on the lists staying
 * sorted by serials (a, b).
 */
#include "platform/physics/PairTracker.h"

#include <algorithm>
#include <utility>

namespace lx::physics {

namespace {
bool before(uint64_t a0, uint64_t b0, uint64_t a1, uint64_t b1) {
    return a0 != a1 ? a0 < a1 : b0 < b1;
}
} // namespace

void PairTracker::step(const std::vector<Touch>& touches, std::vector<Notice>& out) {
    begins_.clear();
    merge(true, touches, triggers_, out, begins_);
    out.insert(out.end(), begins_.begin(), begins_.end());
    begins_.clear();
    merge(false, touches, contacts_, out, begins_);
    out.insert(out.end(), begins_.begin(), begins_.end());
    begins_.clear();
}

void PairTracker::merge(bool triggerKind, const std::vector<Touch>& touches, std::vector<Pair>& old,
                        std::vector<Notice>& exits, std::vector<Notice>& begins) {
    next_.clear();
    size_t i = 0;
    auto end = [&](const Pair& p) {
        if (triggerKind && p.heard) exits.push_back(Notice{Kind::Exit, p.a, p.b, p.ha, p.hb, kNoTag});
    };
    for (const Touch& t : touches) {
        if (t.trigger != triggerKind) continue;
        // Remembered pairs that sort before this touch had no points this step, so they end. With
        // (1,2) and (1,5) remembered and only (1,5) touched, (1,2) ends here and (1,5) is kept
        // below.
        while (i < old.size() && before(old[i].a, old[i].b, t.a, t.b))
            end(old[i++]);
        if (i < old.size() && old[i].a == t.a && old[i].b == t.b) {
            next_.push_back(old[i++]);
            next_.back().ha = t.ha;
            next_.back().hb = t.hb;
            continue;
        }
        // A new pair that has points but a gap is not started. A tracked one was kept above, so
        // hovering around distance 0 repeats no notice.
        if (!t.touching) continue;
        next_.push_back(Pair{t.a, t.b, t.ha, t.hb, false});
        begins.push_back(Notice{triggerKind ? Kind::Enter : Kind::Contact, t.a, t.b, t.ha, t.hb, t.tag});
    }
    while (i < old.size())
        end(old[i++]);
    old.swap(next_);
}

PairTracker::Pair* PairTracker::find(std::vector<Pair>& v, uint64_t a, uint64_t b) {
    auto it = std::lower_bound(
        v.begin(), v.end(), std::pair(a, b),
        [](const Pair& p, std::pair<uint64_t, uint64_t> k) { return before(p.a, p.b, k.first, k.second); });
    return it != v.end() && it->a == a && it->b == b ? &*it : nullptr;
}

bool PairTracker::claim(Kind kind, uint64_t a, uint64_t b) {
    if (kind == Kind::Exit) return true;
    Pair* p = find(kind == Kind::Enter ? triggers_ : contacts_, a, b);
    if (!p) return false; // one of them left before its turn
    p->heard = true;
    return true;
}

void PairTracker::drop(const void* h, std::vector<Notice>* exits) {
    auto dropFrom = [&](std::vector<Pair>& v, bool trig) {
        size_t w = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i].ha == h || v[i].hb == h) {
                if (trig && exits && v[i].heard)
                    exits->push_back(Notice{Kind::Exit, v[i].a, v[i].b, v[i].ha, v[i].hb, kNoTag});
                continue;
            }
            // Survivors shift down in order, which keeps the list sorted for find() and the next
            // merge.
            v[w++] = v[i];
        }
        v.resize(w);
    };
    dropFrom(triggers_, true);
    dropFrom(contacts_, false);
}

void PairTracker::clear() {
    triggers_.clear();
    contacts_.clear();
}

} // namespace lx::physics
