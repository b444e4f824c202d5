#pragma once
// Float parameters by name, and a procedural run cycle that swings a figure's limbs by "speed".
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

#include <map>
#include <string>

namespace lx {

class Animator : public Component {
  public:
    /// Limbs swung by the run cycle about their local x axis; empty ones are skipped.
    Ref<Transform> leftArm, rightArm, leftLeg, rightLeg;
    /// Bobbed up and down by the run cycle (the figure's body); may be empty.
    Ref<Transform> body;
    /// Largest limb swing in degrees.
    float swingDegrees = 40;
    /// Strides per world unit run.
    float stridesPerUnit = 0.45f;
    /// Speed in world units per second at which the swing reaches its full size.
    float fullSwingSpeed = 3;
    /// Body bob height in metres at full swing.
    float bobHeight = 0.08f;

    static void describe(Fields<Animator>& f) {
        f("leftArm", &Animator::leftArm)("rightArm", &Animator::rightArm)("leftLeg", &Animator::leftLeg)(
            "rightLeg", &Animator::rightLeg)("body", &Animator::body)(
            "swingDegrees", &Animator::swingDegrees)("stridesPerUnit", &Animator::stridesPerUnit)(
            "fullSwingSpeed", &Animator::fullSwingSpeed)("bobHeight", &Animator::bobHeight);
    }

    /// Sets a float parameter.
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    /// A float parameter, 0 when never set.
    float GetFloat(const std::string& name) const;
    /// Run-cycle phase in radians.
    float phase() const { return phase_; }

    void onCreate() override;
    /// Every frame: advance the run cycle from "speed" and pose the limbs.
    void onFrame() override;

  private:
    std::map<std::string, float, std::less<>> floats_;
    float phase_ = 0;
    float bodyBaseY_ = 0;
    float swing_ = 0;
};

} // namespace lx
