#pragma once
// A point the camera keeps in view (tag it like the field's frame corners), held at (or `below` under)
// the top of its carrier's stack: the camera leaves room above a tall stack, so the stack stays clear
// of the question panel, and it does not move back for the air over a short one.
#include "flow/DataBehaviour.h"
#include "platform/content/Fields.h"
#include "platform/core/Ref.h"

namespace Code {

class Transporter;

class StackFrame : public Orvix::DataBehaviour<> {
  public:
    /// Height of the first cube's top above the carrier's base, in world units (authored with the anchors).
    float firstTop = 3.25f;
    /// How far under the stack's top the point is held, in world units; the camera's upper padding
    /// covers the rest.
    float below = 1;

    static void describe(lx::Fields<StackFrame>& f) {
        f("firstTop", &StackFrame::firstTop)("below", &StackFrame::below);
    }

    void onCreate() override;
    /// Every frame: follows the number of cubes on the stack (never the cubes' jumps, which would shake
    /// the camera).
    void onFrame() override;

  private:
    lx::Ref<Transporter> carrier;
};

} // namespace Code
