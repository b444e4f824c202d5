#pragma once
// On-device tuning of the drag-to-move control: three sliders copied into it every frame.
// Open it with TellumPanelClick (pauses the game), close it with CloseButton (resumes).
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/input/DragMove.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <string>

class OrvixControlPanel : public lx::Component {
  public:
    lx::Ref<lx::DragMove> targetTranslate;
    float sensitivity = 0;
    float damping = 0;
    float inertia = 0;
    lx::Ref<lx::Slider> sensitivitySlider;
    lx::Ref<lx::Slider> dampingSlider;
    lx::Ref<lx::Slider> inertiaSlider;
    lx::Ref<lx::Text> sensitivityText;
    lx::Ref<lx::Text> inertiaText;
    lx::Ref<lx::Text> dampingText;

    void onEnable() override;
    void onFrame() override;

    /// Name of the panel's hold on the game's pause.
    static constexpr const char* kPauseReason = "tuning";

    /// Hides the panel and lets go of its pause: time runs at normal speed unless something else
    /// (the pause screen) still holds the game still.
    void CloseButton();
    /// Shows the panel and holds the game still (time scale 0).
    void TellumPanelClick();
    /// Kept for the panel's controls; the values flow every frame anyway.
    void UpdateValues() {}

    /// A number the way the device writes it by default: shortest form, no fixed decimals
    /// (0.5, 12, 1.25), with the locale's decimal separator.
    static std::string FormatNumber(float value);

    static void describe(lx::Fields<OrvixControlPanel>& f) {
        f("targetTranslate", &OrvixControlPanel::targetTranslate)("sensitivity",
                                                                  &OrvixControlPanel::sensitivity)(
            "damping", &OrvixControlPanel::damping)("inertia", &OrvixControlPanel::inertia)(
            "sensitivitySlider", &OrvixControlPanel::sensitivitySlider)("dampingSlider",
                                                                        &OrvixControlPanel::dampingSlider)(
            "inertiaSlider", &OrvixControlPanel::inertiaSlider)("sensitivityText",
                                                                &OrvixControlPanel::sensitivityText)(
            "inertiaText", &OrvixControlPanel::inertiaText)("dampingText", &OrvixControlPanel::dampingText);
    }
};
