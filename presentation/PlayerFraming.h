#pragma once
// Points the camera rig at the player: its runner, stack and board always, its trash pile where there
// is room, and the whole layout when it fits close enough for the cubes' letters to read.
#include "platform/content/Content.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace Code {

class WordArea;

class PlayerFraming : public lx::Component {
  public:
    /// Farthest the player's runner, stack and board may lie in front of the camera on a screen
    /// `referenceHeight` pixels high, metres; the cubes between them then show letters at least 12 px
    /// tall. A taller screen shows the same letter on more pixels, so it may look from farther away.
    float maxDepth = 31;
    float referenceHeight = 640;
    /// How much farther the camera may look from in the menu, before the round.
    float menuReach = 1.6f;

    static void describe(lx::Fields<PlayerFraming>& f) {
        f("maxDepth", &PlayerFraming::maxDepth)("referenceHeight", &PlayerFraming::referenceHeight)(
            "menuReach", &PlayerFraming::menuReach);
    }

    /// Runs before the rig on the same object, so the rig frames this frame's targets.
    void onFrame() override;
    void onStart() override;

  private:
    void aim();
    lx::Ref<lx::Transform> runner_, stackTop_, trash_;
    lx::Ref<WordArea> board_;
};

} // namespace Code
