/*
 * Compares the carrier's cube count with its anchor count every frame and shows or hides the sign
 * to match. Only a full stack goes on to the placing and turning steps.
 */
#include "presentation/FullSign.h"

#include "platform/core/GameObject.h"
#include "puzzle/Transporter.h"

namespace Code {

LX_REGISTER_COMPONENT(Code::FullSign, "FullSign")

void FullSign::onCreate() {
    carrier.reset(getComponentInParent<Transporter>());
    if (sign) sign->setActive(false);
}

bool FullSign::full() const {
    // A carrier without anchors never counts as full, though 0 >= 0 would hold.
    return carrier && !carrier->transporterChilds.empty() &&
           carrier->partList.size() >= carrier->transporterChilds.size();
}

void FullSign::onFrame() {
    const bool on = full();
    if (sign && sign->activeSelf() != on) sign->setActive(on);
    if (!on) return;
    int n = carrier->stackIndex;
    // Three cubes add two spacings to firstTop; an index of 0 counts as 1.
    float top = firstTop + Data().config.letterBagSpace * float(std::max(n, 1) - 1);
    lx::Vec3 p = transform().localPosition();
    if (p.y != top + above) transform().setLocalPosition(lx::Vec3(p.x, top + above, p.z));
    // The camera may come later than the carrier (another template of the scene).
    if (!camera) camera.reset(lx::Camera::main());
    if (!camera) return;
    lx::Vec3 dir = transform().position() - camera->transform().position();
    if (lx::normalized(dir) != lx::Vec3(0)) transform().setRotation(lx::lookRotation(dir));
}

} // namespace Code
