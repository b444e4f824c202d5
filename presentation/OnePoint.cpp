#include "presentation/OnePoint.h"

#include "flow/InterfaceText.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/TextMesh.h"
#include "puzzle/BoardLinks.h"

namespace Code {

void OnePoint::onCreate() {
    camera1.reset(lx::Camera::main());
}

void OnePoint::onFrame() {
    if (!camera1) return;
    lx::Vec3 dir = transform().position() - camera1->transform().position();
    if (lx::normalized(dir) != lx::Vec3(0)) transform().setRotation(lx::lookRotation(dir));
}

void OnePoint::Show(int point) {
    lx::TextMesh* label = getComponentInChildren<lx::TextMesh>();
    if (label) label->text = InterfaceText("points.gained", {{"points", std::to_string(point)}});
    lx::Transform& t = transform();
    // Shown again while still showing (a merged count): start over rather than fight the old tweens.
    lx::tween::kill(t);
    if (label) lx::tween::kill(*label);
    lx::tween::scale(t, 0.0f, 0);
    lx::tween::scale(t, 0.5f, 0.4f).setEase(lx::Ease::OutBack);
    if (label) lx::tween::fade(*label, 1, 0.25f);
    lx::tween::moveY(t, t.position().y + 2, 0.25f);
    if (label) lx::tween::fade(*label, 0, 0.25f).setDelay(0.25f);
}

namespace {
// The boards' popups carry a OnePoint somewhere in their tree.
const bool popupsShown = [] {
    BoardLinks::showPoints() = [](lx::GameObject& popup, int points) {
        if (auto* p = popup.getComponentInChildren<OnePoint>()) p->Show(points);
    };
    return true;
}();
} // namespace

} // namespace Code

LX_REGISTER_COMPONENT(Code::OnePoint, "OnePoint")
