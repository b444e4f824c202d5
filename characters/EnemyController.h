#pragma once
// Moves a rival toward random targets; with six cubes or more it often heads for its board.
#include "characters/ControllerBase.h"
#include "platform/content/Content.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <string>

namespace Code {

class Character;

class EnemyController : public ControllerBase {
  public:
    /// The rival's runner, found when the controller is created.
    lx::Ref<Character> myCharacter;
    /// World point the rival runs to.
    lx::Vec3 target{0};

    /// The rival's pace as a share of the configured running speed (today's rivals: 0.95).
    float speedFactor = 0.95f;
    /// How the rival chooses where to run: "random" (a random point), "needed" (the nearest cube
    /// its board still needs) or "hunter" (a slower runner carrying a stack, when one is near).
    std::string style = "random";

    static void describe(lx::Fields<EnemyController>& f) {
        f("speedFactor", &EnemyController::speedFactor)("style", &EnemyController::style);
    }

    /// Forever: wait 1 to 2 s of game time, then draw a new target.
    lx::Co ChangeTarget();
    /// One movement step toward the target; a new target on arrival (within 0.2 units).
    void GoToTarget();
    /// A random point inside the bounds on x and z, or short of the board with a full stack.
    lx::Vec3 GetNewTarget();
    /// Aims at the last other runner found within 3 units on the layer "Character".
    void OtherCharacterCheck();

    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    /// Every physics step: move while the round runs and input is on.
    void onPhysicsStep() override;

  private:
    /// The nearest field cube the board still needs, or nullptr.
    lx::Vec3* neededTarget(lx::Vec3& out);
    bool changeTargetStarted_ = false;
    lx::Ref<Character> prey_;
};

} // namespace Code
