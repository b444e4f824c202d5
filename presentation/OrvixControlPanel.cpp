/*
 * Feeds three sliders into a drag control and prints their values, while opening and closing the
 * panel holds and releases the game's pause. On enable the sliders take over the control's current
 * values; after that each frame copies slider to field, field to control and field to label. The
 * seeding has to come first, because the frame update would otherwise overwrite the control with
 * whatever the sliders held.
 */
#include "presentation/OrvixControlPanel.h"

#include "flow/InterfaceText.h"
#include "platform/core/Compat.h"
#include "platform/core/GameObject.h"
#include "platform/core/Pause.h"
#include "platform/core/World.h"

#include <charconv>
#include <clocale>

LX_REGISTER_COMPONENT(OrvixControlPanel, "OrvixControlPanel")

std::string OrvixControlPanel::FormatNumber(float value) {
    char buf[64];
    auto res = lx::floatToChars(buf, buf + sizeof buf, value);
    std::string s(buf, res.ptr);
    const char* point = std::localeconv()->decimal_point;
    if (point && std::string_view(point) != ".") {
        // With a decimal comma 1.25 becomes "1,25", while 12 has no dot and stays as it is.
        if (auto dot = s.find('.'); dot != std::string::npos) s.replace(dot, 1, point);
    }
    return s;
}

void OrvixControlPanel::onEnable() {
    if (!targetTranslate) return;
    if (sensitivitySlider) sensitivitySlider->setValue(targetTranslate->sensitivity);
    if (dampingSlider) dampingSlider->setValue(targetTranslate->damping);
    if (inertiaSlider) inertiaSlider->setValue(targetTranslate->inertia);
}

void OrvixControlPanel::onFrame() {
    // Without its slider a field keeps its value, and that value still goes to the control below.
    if (sensitivitySlider) sensitivity = sensitivitySlider->value();
    if (dampingSlider) damping = dampingSlider->value();
    if (inertiaSlider) inertia = inertiaSlider->value();

    if (targetTranslate) {
        targetTranslate->sensitivity = sensitivity;
        targetTranslate->damping = damping;
        targetTranslate->inertia = inertia;
    }

    if (dampingText)
        dampingText->text = Code::InterfaceText("panel.damping", {{"value", FormatNumber(damping)}});
    if (sensitivityText)
        sensitivityText->text =
            Code::InterfaceText("panel.sensitivity", {{"value", FormatNumber(sensitivity)}});
    if (inertiaText)
        inertiaText->text = Code::InterfaceText("panel.inertia", {{"value", FormatNumber(inertia)}});
}

// The panel is one of the game's pause holds: closing it resumes the round only when nothing else
// (the pause screen) still holds it still.
void OrvixControlPanel::CloseButton() {
    gameObject().setActive(false);
    lx::pause().release(kPauseReason);
}

void OrvixControlPanel::TellumPanelClick() {
    gameObject().setActive(true);
    lx::pause().hold(kPauseReason);
}
