#pragma once
// A letter cube: lies in the field, rides a runner's stack, ends in a slot or on a trash pile.
#include "flow/DataBehaviour.h"
#include "flow/Rules.h"
#include "platform/content/Fields.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lx {
class TextMesh;
}
namespace Orvix::Utils {
class VelocityUtil;
}

namespace Code {

class OrvixFeel;

class LetterBlock : public Orvix::DataBehaviour<> {
  public:
    LetterBlock();
    ~LetterBlock() override;

    /// The cube's feedback player, taken from its own object when created.
    lx::Ref<OrvixFeel> orvixFeel;
    /// The letter the cube shows.
    std::string letter;
    /// On a runner's stack.
    bool stacked = false;
    /// Knocked off a stack at least once; such a cube makes no replacement when picked up again.
    bool destructed = false;
    /// Delivered to a board, into a slot or onto the trash pile: out of play for good.
    bool delivered = false;
    /// Where the field put the cube; a field cube that leaves the runners' reach is replaced here.
    std::optional<lx::Vec3> home;
    /// Tracks the cube's speed (world units per second), updated every physics step.
    std::unique_ptr<Orvix::Utils::VelocityUtil> velocityUtil;

    static void describe(lx::Fields<LetterBlock>& f) {
        f("letter", &LetterBlock::letter)("stacked", &LetterBlock::stacked)("destructed",
                                                                            &LetterBlock::destructed);
    }

    void onCreate() override;
    /// Every physics step, before the step: samples the cube's motion; a loose cube is kept on the
    /// field, inside the runners' movement bounds; a field cube pushed out of the runners' reach or
    /// off the ground is replaced at its home, as a taken cube is.
    void onPhysicsStep() override;

    /// Gives the cube its letter: names the object after it and writes it on every label.
    void SetLetter(const std::string& letter);
    /// Knocks the cube loose: physics moves it, and it is cleaned up unless picked up again.
    void Destruct();
    /// Every 5 seconds of game time: removes the cube if it is still loose.
    lx::Co DestructCheck();
    /// Plays "CorrectLetter" the first time only.
    void DoCorrect();

    /// The hop onto a stack while it runs (set by the carrier that took the cube).
    lx::Tween stackJump;
    /// The cube's own local scale as it was made, before any punch or parent changed it.
    lx::Vec3 restScale() const { return restScale_; }
    /// Speed in world units per second, 0 before the first sample.
    float speed() const;
    /// Slower than Rules::kStillSpeed: a runner that touches the cube picks it up.
    bool liesStill() const { return speed() < Rules::kStillSpeed; }

    /// Left the field for good (a fresh cube comes in its place); gone at the end of the frame.
    bool lost() const { return lost_; }
    /// A loose cube lower than this (world units) has fallen through the ground.
    static constexpr float kLowestY = -2.0f;
    /// A runner standing on its bounds touches cubes this far past them (half its 1.4-wide trigger
    /// and half a cube).
    static constexpr float kReach = 1.2f;

  private:
    void KeepOnField();
    /// Whether the field cube has left the ground or the runners' reach, from a home within it.
    bool OffTheField();
    /// Gone for good: the field puts a fresh cube at its home after the usual wait.
    void ComeBack();
    bool lost_ = false;
    std::vector<lx::Ref<lx::TextMesh>> letterTexts;
    bool correct = false;
    lx::Vec3 restScale_{1};
};

} // namespace Code
