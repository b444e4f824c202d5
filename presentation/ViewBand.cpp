/*
 * Passes the edges of two interface strips to every camera rig as shares of the screen height:
 * ViewBand sets viewTop, ViewFloor sets viewBottom. Both repeat this each frame, so moved strips,
 * resized screens and new rigs are picked up.
 */
#include "presentation/ViewBand.h"

#include "platform/core/GameObject.h"
#include "platform/graphics/CameraRig.h"
#include "platform/ui/Ui.h"

#include <algorithm>

LX_REGISTER_COMPONENT(ViewBand, "ViewBand")
LX_REGISTER_COMPONENT(ViewFloor, "ViewFloor")

float ViewBand::viewTop() const {
    const float h = lx::ui::system().screenSize.y;
    if (!band || h <= 0) return 1;
    // A lower edge at 850 on a screen 1000 high gives 0.85.
    return std::clamp(band->screenRect().min.y / h, 0.1f, 1.0f);
}

void ViewBand::apply() {
    const float top = viewTop();
    for (lx::CameraRig* rig : lx::scene().findObjectsOfType<lx::CameraRig>())
        rig->viewTop = top;
}

void ViewBand::onStart() {
    apply();
}

void ViewBand::onFrame() {
    apply();
}

void ViewFloor::onStart() {
    onFrame();
}

void ViewFloor::onFrame() {
    const float h = lx::ui::system().screenSize.y;
    // A hidden strip gives the space back on the next frame.
    float floor = 0;
    if (strip && strip->gameObject().activeInHierarchy() && h > 0)
        floor = std::clamp(strip->screenRect().max().y / h, 0.0f, 0.5f);
    for (lx::CameraRig* rig : lx::scene().findObjectsOfType<lx::CameraRig>())
        rig->viewBottom = floor;
}
