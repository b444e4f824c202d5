#include "presentation/ViewBand.h"

#include "platform/core/GameObject.h"
#include "platform/graphics/CameraRig.h"
#include "platform/ui/Ui.h"

#include <algorithm>

LX_REGISTER_COMPONENT(ViewBand, "ViewBand")

float ViewBand::viewTop() const {
    const float h = lx::ui::system().screenSize.y;
    if (!band || h <= 0) return 1;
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
