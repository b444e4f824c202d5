#pragma once
// The UI facility: window size for canvas scaling, and the pointer entry points.
// The touch facility feeds pointerDown/Move/Up; tests call them directly.
#include "platform/core/World.h"
#include "platform/ui/Selectable.h"

#include <unordered_map>

namespace lx {

class RectTransform;

class UiSystem : public Subsystem {
  public:
    /// Window size in pixels (the renderer and the headless runner set it).
    Vec2 screenSize{720, 1280};
    void onSceneTeardown(World&) override { presses_.clear(); }

    /// The control under a screen point (topmost canvas, then the last drawn), or nullptr.
    Selectable* hitTest(Vec2 screen) const;
    /// The topmost raycast target's object under a screen point, or nullptr.
    GameObject* hitObject(Vec2 screen) const;

    /// The pointer entry points behind ui::pointerDown, ui::pointerMove and ui::pointerUp.
    bool pointerDown(Vec2 screen, int pointerId);
    void pointerMove(Vec2 screen, int pointerId);
    void pointerUp(Vec2 screen, int pointerId);

  private:
    std::unordered_map<int, Ref<Selectable>> presses_;
};

namespace ui {
/// The UI facility of the running world.
UiSystem& system();
/// A finger touched; returns true when it landed on a UI raycast target.
bool pointerDown(Vec2 screen, int pointerId = 0);
/// A finger moved.
void pointerMove(Vec2 screen, int pointerId = 0);
/// A finger lifted; a click goes to the control the press began on when it is still under the finger.
void pointerUp(Vec2 screen, int pointerId = 0);
} // namespace ui

} // namespace lx
