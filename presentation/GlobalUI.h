#pragma once
// The full-screen overlay: fades a dark image in and out for transitions.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"

namespace Code {

class GlobalUI : public lx::Component {
  public:
    /// Dark image over the whole screen; faded through the alpha of its colour.
    lx::Ref<lx::Image> darkBg;

    /// After `delay` seconds fades the overlay in to full alpha over `duration` seconds.
    void Blackout(float duration, float delay);
    /// After `delay` seconds fades the overlay out to alpha 0 over `duration` seconds.
    void Whiteout(float duration, float delay);

    static void describe(lx::Fields<GlobalUI>& f) { f("darkBg", &GlobalUI::darkBg); }

  private:
    void FadeTo(float alpha, float duration, float delay);
};

} // namespace Code
