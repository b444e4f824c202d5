#pragma once
// Moves a rival toward random targets; with six cubes or more it often heads for its board.
#include "characters/ControllerBase.h"
#include "flow/Rules.h"
#include "platform/content/Fields.h"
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
    float speedFactor = Rules::kRivalSpeedFactor;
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
    /// A random point inside the bounds on x and z short of the boards' areas, or with six cubes
    /// or more often the way into its own board's area.
    lx::Vec3 GetNewTarget();
    /// Aims at the last other runner found within 3 units on the layer "Character".
    void OtherCharacterCheck();

    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    /// Every physics step: move while the round runs, input is on and the rival has set off.
    void onPhysicsStep() override;

    /// Seconds of game time after the round's start at which rivals set off if the player has not
    /// moved by then.
    static constexpr double kGraceSeconds = 1.5;
    /// How far (world units) the player's runner must have gone from where the round found it.
    static constexpr float kPlayerMoved = 0.05f;
    /// Wandering targets stay this far (world units) short of the boards' areas.
    static constexpr float kWanderShort = 1.0f;
    /// Whether the rival has set off: the player has moved since the round started, or the grace
    /// time is over.
    bool SetOff();
    /// Seconds of game time after the round's start before a rival first heads home: until then it
    /// only gathers (a hunter does not hunt either), so no round is lost before the player could
    /// make a trip of its own.
    static constexpr double kFirstHomeSeconds = 10.0;
    /// Whether the round is old enough for this rival to head home.
    bool MayGoHome() const;

  private:
    /// Whether a runner is fair game for a hunter: it carries cubes and is outside its board's area.
    bool Hunted(Character* c) const;
    /// The nearest field cube the board still needs, or nullptr.
    lx::Vec3* neededTarget(lx::Vec3& out);
    bool changeTargetStarted_ = false;
    lx::Ref<Character> prey_;
    bool setOff_ = false;
    double roundStart_ = -1;
    lx::Vec3 playerStart_{0};
    lx::Ref<Character> player_;
};

} // namespace Code
