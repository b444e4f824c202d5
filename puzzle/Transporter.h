#pragma once
// The stack of letter cubes a runner carries on its back, on an object of its own.
#include "flow/DataBehaviour.h"
#include "platform/content/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "puzzle/LevelLimits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvix::Utils {
class VelocityUtil;
}

namespace Code {

class LetterBlock;

class Transporter : public Orvix::DataBehaviour<> {
  public:
    Transporter();
    ~Transporter() override;

    /// Number of cubes on the stack; also the stack position the next cube takes.
    int32_t stackIndex = 0;
    /// Transforms of the stacked cubes, bottom first, in the order they were added.
    std::vector<lx::Ref<lx::Transform>> partList;
    /// Anchors: anchor i holds the cube at stack position i (authored).
    std::vector<lx::Ref<lx::Transform>> transporterChilds;
    /// The runner this carrier belongs to (authored).
    std::string playerName;

    static void describe(lx::Fields<Transporter>& f) {
        f("transporterChilds", &Transporter::transporterChilds);
        f("playerName", &Transporter::playerName, Limits::checkName);
    }

    /// The first active carrier of the scene whose playerName equals `name` exactly, or nullptr.
    static Transporter* FindByPlayerName(const std::string& name);

    /// Takes a picked-up cube onto the top of the stack with a jump; ignores one already stacked.
    /// Returns false when the cube was not taken (already on a stack, or no free anchor).
    bool AddPart(lx::Transform* other);
    /// Whether AddPart would act on this cube: it is on this stack already, or it rides no other stack
    /// and a free anchor is left.
    bool CanTake(const lx::Transform* cube) const;
    /// Hands out the top cube, or nullptr when the stack is empty or the cube is gone.
    LetterBlock* TakeLetterBLock();
    /// Lets the whole stack fall apart.
    void Destruct();

    /// Jump height of a cube flying onto stack position `stackPosition`.
    static float JumpHeight(float blockJumpPower, int32_t stackPosition);

    /// Sway accumulators (read-only view for tools and tests).
    float oscillationX() const { return oscillationAngleX; }
    float oscillationZ() const { return oscillationAngleZ; }
    /// Smoothed velocity, world units per second.
    lx::Vec3 smoothedMotion() const { return motion; }

    void onCreate() override;
    /// Every physics step: sway the anchors from the carrier's motion and let the sway decay.
    void onPhysicsStep() override;

  private:
    float oscillationAngleX = 0;
    float oscillationAngleZ = 0;
    std::unique_ptr<Orvix::Utils::VelocityUtil> velocityUtil;
    lx::Vec3 motion{0};
};

} // namespace Code
