#pragma once
// Drag-to-move: a finger dragged across the screen moves this object; after the finger lifts
// the object coasts on with part of its speed and slows down.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lx {

struct Finger;

class DragMove : public Component {
  public:
    /// Units moved per scaled pixel of finger movement (world units, or canvas units on a UI rectangle).
    float sensitivity = 0.01f;
    /// How fast the coasting slows, per second of scaled game time (0 never slows).
    float damping = 4;
    /// Share of the finger's speed, 0 to 1, that the object keeps when the finger lifts.
    float inertia = 0.5f;
    /// World direction that a rightward drag moves a 3D object in.
    Vec3 horizontalAxis{1, 0, 0};
    /// World direction that an upward drag moves a 3D object in.
    Vec3 verticalAxis{0, 1, 0};
    /// Fingers that went down on a button or slider leave the object alone.
    bool ignoreFingersOnControls = true;

    /// Whether a finger is dragging the object now.
    bool dragging() const { return held_; }
    /// Current speed in units per second (the drag speed while held, the coasting speed after).
    Vec2 velocity() const { return velocity_; }

    /// Lets go of the finger and stops coasting.
    void onDisable() override;
    /// Follows the held finger, or coasts on after it lifted.
    void onFrame() override;

    static void describe(Fields<DragMove>& f) {
        f("sensitivity", &DragMove::sensitivity)("damping", &DragMove::damping)(
            "inertia", &DragMove::inertia)("horizontalAxis", &DragMove::horizontalAxis)(
            "verticalAxis", &DragMove::verticalAxis)("ignoreFingersOnControls",
                                                     &DragMove::ignoreFingersOnControls);
    }

  private:
    /// Moves the object by `delta` units on its drag plane.
    void moveBy(Vec2 delta);
    const Finger* pickFinger() const;

    long long finger_ = 0;
    bool held_ = false;
    Vec2 velocity_{0};
};

} // namespace lx
