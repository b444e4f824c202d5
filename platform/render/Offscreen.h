#pragma once
// Renders a world into an RGBA picture with no display: tests, screenshots and benchmarks.
#include "platform/core/World.h"
#include "platform/render/Window.h"

namespace lx::render {

/// Makes the process's GL context on first use (a small hidden window; offscreen when no display).
void ensureContext();
/// Sets the screen size every facility reads (camera aspect, canvas scale, touch).
void setScreenSize(World& world, int width, int height);

/// A framebuffer of a fixed size that a world's Renderer draws into.
class OffscreenTarget {
  public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    int width() const { return w_; }
    int height() const { return h_; }
    /// The GL framebuffer it draws into, for benchmarks that draw by hand.
    unsigned framebuffer() const { return fbo_; }
    /// Runs `frames` frames of `dt` real seconds, drawing each into the target.
    void run(World& world, int frames = 1, float dt = 1.0f / 60.0f);
    /// Draws the world's current state once without stepping it.
    void draw(World& world);
    /// Reads back the last drawn frame, rows from the top.
    Image read() const;
    /// Blocks until the GL work queued so far is done.
    static void finish();
    /// Whether the renderer draws aside and copies the frame in, as into a window's framebuffer
    /// (which cannot hold its depth texture), instead of drawing into the target's colour.
    bool copiedIn = false;

  private:
    int w_, h_;
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
};

/// Steps a world `frames` frames and returns the last one as a picture of `width` x `height`.
Image renderWorld(World& world, int width, int height, int frames = 1, float dt = 1.0f / 60.0f);

} // namespace lx::render
