#pragma once
// A button that squashes while pressed, springs back with a bounce and drops clicks within 0.3 s.
#include "platform/ui/Button.h"

#include <string>

namespace Orvix::Utils::UI {

class OrvixButton : public lx::Button {
  public:
    /// Sound cue of a press (the squash).
    std::string pressCue = "press";

    template <class T> static void describe(lx::Fields<T>& f) {
        lx::Button::describe(f);
        f("pressCue", static_cast<std::string T::*>(&T::pressCue));
    }

    void onCreate() override;
    void onPointerDown(const lx::PointerEvent& eventData) override;
    void onPointerUp(const lx::PointerEvent& eventData) override;
    void onPointerClick(const lx::PointerEvent& eventData) override;

  private:
    bool isClicked = false;
};

} // namespace Orvix::Utils::UI
