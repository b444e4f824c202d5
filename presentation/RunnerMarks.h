#pragma once
// A second cue beside colour: each runner, its board, its trash pile and its progress row carry the
// same symbol, and the player's board says "YOU".
#include "platform/content/Content.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

#include <string>
#include <vector>

namespace Code {

class WordArea;

class RunnerMarks : public lx::Component {
  public:
    static void describe(lx::Fields<RunnerMarks>&) {}

    /// The symbol of a board's runner: a circle for the player, then a triangle, a diamond, a star,
    /// a heart and a cross for the rivals in the level's order.
    static std::string SymbolFor(const WordArea& board);
    /// Black or white, whichever reads better on `background` (WCAG contrast).
    static lx::Color TextOn(lx::Color background);

    /// Puts the tags on the boards and piles, and a symbol over every runner's stack.
    void onStart() override;
    /// Keeps each runner's symbol over its stack, turned to the camera.
    void onFrame() override;

  private:
    struct Floating {
        lx::Ref<lx::Transform> over, mark;
    };
    std::vector<Floating> floating_;
};

} // namespace Code
