/*
 * Every frame picks the canvas' scaling match from the window's current aspect ratio.
 */
#include "presentation/CanvasFit.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Ui.h"

LX_REGISTER_COMPONENT(CanvasFit, "CanvasFit")

void CanvasFit::onFrame() {
    auto* canvas = getComponent<lx::Canvas>();
    if (!canvas) return;
    lx::Vec2 screen = lx::ui::system().screenSize;
    lx::Vec2 ref = canvas->referenceResolution;
    if (screen.y <= 0 || ref.y <= 0) return;
    // With a 720x1280 reference (0.5625), a 1280x720 window (1.78) gets 1.
    canvas->matchWidthOrHeight = screen.x / screen.y > ref.x / ref.y ? 1.0f : portraitMatch;
}
