#pragma once
// A "FULL" sign over a stack that holds all the cubes its carrier can take: the runner walks past
// cubes then, and the sign says why. Sits on a child of the carrier, above the top cube, turned to
// the camera.
#include "flow/DataBehaviour.h"
#include "platform/content/Content.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Camera.h"

namespace Code {

class Transporter;

class FullSign : public Orvix::DataBehaviour<> {
  public:
    /// Height of the first cube's top above the carrier's base, in world units (as StackFrame's).
    float firstTop = 3.25f;
    /// How far above the top cube the sign floats, in world units.
    float above = 0.8f;
    /// The sign itself (a plate and its label), shown only while the stack is full.
    lx::Ref<lx::GameObject> sign;

    static void describe(lx::Fields<FullSign>& f) {
        f("firstTop", &FullSign::firstTop)("above", &FullSign::above)("sign", &FullSign::sign);
    }

    void onCreate() override;
    void onFrame() override;
    /// Whether the carrier's every anchor holds a cube.
    bool full() const;

  private:
    lx::Ref<Transporter> carrier;
    lx::Ref<lx::Camera> camera;
};

} // namespace Code
