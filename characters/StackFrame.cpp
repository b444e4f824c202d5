/*
 * Sets a point's local height from the carrier's cube count, leaving x and z alone.
 */
#include "characters/StackFrame.h"

#include "platform/core/GameObject.h"
#include "puzzle/Transporter.h"

#include <algorithm>

namespace Code {

LX_REGISTER_COMPONENT(Code::StackFrame, "StackFrame")

void StackFrame::onCreate() {
    carrier.reset(getComponentInParent<Transporter>());
}

void StackFrame::onFrame() {
    int n = carrier ? carrier->stackIndex : 0;
    // With a spacing of 0.5, three cubes give 3.25 + 2 * 0.5 = 4.25, less `below`.
    float top = n > 0 ? firstTop + Data().config.letterBagSpace * float(n - 1) : 0.0f;
    lx::Vec3 p = transform().localPosition();
    float y = std::max(top - below, 0.0f);
    if (p.y != y) transform().setLocalPosition(lx::Vec3(p.x, y, p.z));
}

} // namespace Code
