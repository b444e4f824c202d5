#pragma once
// Draws the running scene: shadowed lit meshes, world text, sprites, particles, then the UI canvases.
// Needs a current GL context (a Window); reads the scene and never changes it.
#include "platform/core/Math.h"
#include "platform/core/World.h"
#include "platform/render/Gl.h"
#include "platform/render/Pictures.h"
#include "platform/render/TextAtlas.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace lx::render {

/// Vertex of the textured quads (text, sprites, UI, particles).
struct QuadVertex {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
};

/// Counts of the last frame, for tools and benchmarks.
struct FrameStats {
    int meshInstances = 0;
    int drawCalls = 0;
    int glyphs = 0;
    int uiQuads = 0;
    int contactShadows = 0;
    /// Whether the interface's band was copied from the last frame that drew it the same.
    bool bandReused = false;
};

class Renderer : public Subsystem {
  public:
    Renderer();
    ~Renderer() override;
    int order() const override { return 1000; }
    void onRender(World& world) override;
    /// Whether every frame is drawn; off, frames are drawn only through draw() (screenshot jobs).
    bool drawEveryFrame = true;
    /// Whether the target framebuffer has a depth buffer. A window opened without one (its depth
    /// would go unused beside the camera's depth texture) is drawn through the renderer's own.
    bool targetHasDepth = true;
    /// Whether a frame drawn aside reaches the target through a full-screen draw instead of a blit
    /// (the browser's software GL blits to the page's canvas at several times a draw's cost).
    bool copyByDraw = false;

    /// Draws one frame of the world into the target framebuffer of `width` x `height` pixels.
    void draw(World& world, int width, int height);
    /// Framebuffer drawn into (0: the window's). A target that names its colour renderbuffer is
    /// drawn into directly by a camera with a depth texture; otherwise the frame is copied to it.
    void setTarget(GLuint framebuffer, GLuint colorRenderbuffer = 0) {
        target_ = framebuffer;
        targetColor_ = colorRenderbuffer;
    }

    // --- immediate drawing for overlays; valid during draw() -------------------------------
    /// A screen rectangle in pixels (origin bottom left), optionally textured.
    void screenQuad(Vec2 min, Vec2 max, Color color, const Texture* texture = nullptr);
    /// Screen text: `px` is the line height in pixels; the box is aligned around `anchor`.
    void screenText(std::string_view utf8, Vec2 anchor, float px, Color color, HAlign h = HAlign::Center,
                    VAlign v = VAlign::Middle, float wrapWidth = 0, bool rich = false);
    /// Runs after the canvases, on top of everything (pause overlay).
    std::vector<std::function<void(Renderer&, int width, int height)>> overlays;

    /// Text glyphs (DejaVu Sans Bold) and pictures, shared by every renderer of the process.
    static TextAtlas& atlas();
    static Pictures& pictures();
    const FrameStats& stats() const { return stats_; }

    struct Impl;

  private:
    // The passes of draw(), in their order.
    struct Frame;
    void gatherMeshes(Frame& f);
    void drawShadowMap(Frame& f);
    void beginMainPass(Frame& f);
    void drawOpaque(Frame& f);
    void drawSky(Frame& f);
    void gatherInterface(Frame& f);
    void gatherWorldQuads(Frame& f);
    void gatherCanvasQuads(Frame& f);
    void drawBlended(Frame& f);
    void drawInterface(Frame& f);
    void endFrame(Frame& f);

    std::unique_ptr<Impl> impl_;
    FrameStats stats_;
    GLuint target_ = 0;
    GLuint targetColor_ = 0;
    // What the last draw was: its frame, camera and framebuffers (see draw()).
    long long lastFrame_ = -2;
    const void* lastCamera_ = nullptr;
    uint64_t lastTargets_ = 0;
};

/// Frees the GL objects shared by renderers; call before the GL context goes.
void releaseSharedResources();
/// Drops what renderers built on a target's colour renderbuffer; call before deleting it.
void forgetTargetColor(GLuint colorRenderbuffer);

} // namespace lx::render
