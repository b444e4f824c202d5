#include "characters/CollisionController.h"

#include "characters/Character.h"
#include "platform/core/Stats.h"
#include "platform/tween/Tween.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/WordArea.h"

namespace Code {

void CollisionController::Collision(Character* c1, Character* c2) {
    if (!c1 || !c2) return;
    if (c1->destructed || c2->destructed) return;
    // Speeds are measured from positions, so two runners at the same pace differ by rounding;
    // such a pair counts as equal and bounces off.
    if (!(c1->speed() > c2->speed() + kEqualSpeed)) return;
    // A runner at its own board is safe there: whoever runs into it bounces off as at equal speeds.
    if (c2->insideOwnBoard()) return;
    c2->Destruct();
    lx::stats::add(lx::stats::Counter::Knockouts);
    // Counted by where the loser stands, not by the trigger bookkeeping above, so a miss of the
    // guard shows up in the simulator's figures.
    if (auto* field = Code::AlphabetController::Instance())
        if (auto* own = field->GetWordAreaByName(c2->playerName);
            own && own->InArea(c2->transform().position()))
            lx::stats::add(lx::stats::Counter::KnockoutsAtOwnBoard);
    c1->destructed = true;
    c2->destructed = true;
    lx::Ref<Character> a(c1), b(c2);
    lx::tween::sequence().appendInterval(0.1f).appendCallback([a, b] {
        if (a) a->destructed = false;
        if (b) b->destructed = false;
    });
}

} // namespace Code
