#pragma once
// The touch facility: fingers on the screen, stepped at the start of every frame.
// Screen positions are pixels with (0, 0) at the bottom-left corner and y upward.
#include "platform/core/Math.h"
#include "platform/core/World.h"
#include "platform/input/Notice.h"

#include <deque>
#include <functional>
#include <vector>

namespace lx {

/// One finger (or the mouse acting as one).
struct Finger {
    /// Stable id while the finger is on the screen (the mouse is kMouseFinger).
    long long index = 0;
    /// Touching the screen in this frame.
    bool set = false;
    /// Touched the screen in the previous frame.
    bool lastSet = false;
    /// Position now, pixels from the bottom-left corner.
    Vec2 screenPosition{0};
    /// Position in the previous frame, pixels.
    Vec2 lastScreenPosition{0};
    /// Position where the finger went down, pixels.
    Vec2 startScreenPosition{0};
    /// Resolution-independent factor of the facility when this frame's movement was taken.
    float scale = 1;
    /// Seconds of real time since the finger went down.
    float age = 0;
    /// Went down on a UI control (a button or slider), which then owns the press.
    bool startedOverControl = false;

    /// Movement since the previous frame in pixels.
    Vec2 screenDelta() const { return screenPosition - lastScreenPosition; }
    /// Movement since the previous frame multiplied by the resolution-independent factor.
    Vec2 scaledDelta() const { return screenDelta() * scale; }
    /// Went down in this frame.
    bool down() const { return set && !lastSet; }
    /// Went up in this frame.
    bool up() const { return !set && lastSet; }
};

inline constexpr long long kMouseFinger = -1;

/// Phase of an injected pointer event.
enum class PointerPhase { Down, Move, Up };

class TouchSystem : public Subsystem {
  public:
    /// Screen height that the scaled movement is measured against, pixels.
    static constexpr float kReferenceHeight = 1280.0f;

    int order() const override { return -100; }
    void onFrameBegin(World& world) override;
    void onSceneCleared(World&) override;

    /// Fingers on the screen this frame (and those that went up in it), in the order they went down.
    const std::vector<Finger>& fingers() const { return fingers_; }
    /// Fingers touching the screen now, in the order they went down.
    std::vector<const Finger*> touching() const;
    /// A finger by id, or nullptr.
    const Finger* find(long long index) const;

    /// Screen size in pixels (the running world's Screen).
    Vec2 screenSize() const;
    void setScreenSize(Vec2 pixels);
    /// Resolution-independent factor: reference height over the screen height.
    float scalingFactor() const;

    /// Raised in the frame a finger goes down.
    Notice<const Finger&> onFingerDown;
    /// Raised every frame for each finger on the screen (after the down notices).
    Notice<const Finger&> onFingerUpdate;
    /// Raised in the frame a finger goes up (after the update notices).
    Notice<const Finger&> onFingerUp;
    /// Whether finger events also go to the UI model's pointer entry points (on by default).
    bool forwardToUi = true;

    // --- injection: window code and tests. Positions are window pixels, top-left origin. ---
    void inject(PointerPhase phase, long long id, Vec2 windowPixels);
    /// Drops every finger and pending event.
    void reset();

  private:
    struct Event {
        PointerPhase phase;
        long long id;
        Vec2 pos;
    };
    // The steps of a frame's start, in their order.
    void carryFingersOver(float scale, float dt);
    void applyPending(float scale);
    bool apply(const Event& e, float scale);
    void pressControls(World& world);
    void raiseNotices();

    std::deque<Event> pending_;
    std::vector<Finger> fingers_;
};

/// Arrow keys and WASD for the joystick on a desktop; Confirm (Enter, Space), Retry (R) and Pause
/// (Esc, P) for the screens, so the game plays without a pointer.
enum class Key { Left, Right, Up, Down, A, D, W, S, Confirm, Retry, Pause };

/// Held keys, fed by the window code.
class Keyboard : public Subsystem {
  public:
    int order() const override { return -99; }
    /// Presses go out at the next frame's start, with the touches.
    void onFrameBegin(World& world) override;
    void set(Key k, bool held);
    bool held(Key k) const { return held_[static_cast<int>(k)]; }
    /// Steering from the held keys: x right, y up; each component -1, 0 or 1.
    Vec2 direction() const;
    /// Raised at a frame's start for each key that went down since the last one.
    Notice<Key> onPressed;
    /// The player went elsewhere (the window lost focus or was hidden): every key is let go, and
    /// this is raised at the next frame's start.
    void leave();
    Notice<> onLeft;

  private:
    bool held_[11] = {};
    std::vector<Key> pressed_;
    bool left_ = false;
};

/// Injection entry points for the window code and tests (act on World::current()).
namespace input {
/// Window size in pixels (also sets the camera's and the UI's screen size).
void setScreenSize(float width, float height);
/// The mouse acts as one finger; positions in window pixels, top-left origin.
void mouseDown(float x, float y);
void mouseMove(float x, float y);
void mouseUp(float x, float y);
/// Real touches by the device's finger id; positions in window pixels, top-left origin.
void touchDown(long long id, float x, float y);
void touchMove(long long id, float x, float y);
void touchUp(long long id, float x, float y);
/// A key went down or up.
void keyDown(Key k);
void keyUp(Key k);
/// The window lost focus, was minimised or hidden.
void windowLeft();
} // namespace input

} // namespace lx
