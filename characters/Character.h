#pragma once
// A runner: drags its carrier, picks up slow cubes, unloads at its board, can be knocked out.
#include "flow/DataBehaviour.h"
#include "platform/content/Fields.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Ref.h"
#include "puzzle/LevelLimits.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvix::Utils {
class VelocityUtil;
}

namespace Code {

class Transporter;
class WordArea;
class ControllerBase;

class Character : public Orvix::DataBehaviour<> {
  public:
    Character();
    ~Character() override;

    /// The runner's name; ties it to its carrier, board and trash pile.
    std::string playerName;
    /// Tracker of the runner's own transform, sampled every physics step (runners move only there).
    std::unique_ptr<Orvix::Utils::VelocityUtil> velocityUtil;
    /// The runner's carrier, found when the runner is created.
    lx::Ref<Transporter> transporter;
    /// True for 0.1 s after a knock-out this runner took part in: no pick-ups, no collisions.
    bool destructed = false;

    static void describe(lx::Fields<Character>& f) {
        f("playerName", &Character::playerName, Limits::checkName);
    }

    /// Unloads the stack into the board, one cube every 0.1 s, with the runner stopped.
    lx::Co FillWordSequence(lx::Ref<WordArea> wordArea);
    /// Whether the runner stands in its own board's trigger volume.
    bool insideOwnBoard() const;
    /// Whether an unloading sequence is running (it holds the runner still).
    bool isUnloading() const { return unloading; }
    /// The runner is knocked out: feedback, reservations dropped, stack scattered, frozen 1 s.
    void Destruct();
    /// Last sampled speed in world units per second.
    float speed() const;

    void onCreate() override;
    void onTriggerEnter(lx::Collider& other) override;
    void onTriggerExit(lx::Collider& other) override;
    void onContact(const lx::Contact& contact) override;
    /// Every frame: the carrier follows with a lag.
    void onFrame() override;
    /// Every physics step, before the controllers move the runner: the tracker is sampled.
    void onPhysicsStep() override;

  private:
    void Stuck();
    void setInput(bool v);
    /// The own board whose trigger volume the runner is in, if any.
    WordArea* ownBoardInside() const;
    /// Starts unloading into `board` unless an unloading is already running.
    void StartUnloading(WordArea* board);

    /// The own board's trigger colliders the runner's colliders are inside, one entry per pair.
    std::vector<lx::Ref<lx::Collider>> boardPairs;
    bool unloading = false;
};

} // namespace Code
