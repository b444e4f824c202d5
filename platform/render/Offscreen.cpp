/*
 * Keeps one hidden window whose GL context serves each offscreen target, a framebuffer with its
 * own colour and depth renderbuffers. A target gives the world its size, points the world's
 * Renderer at its framebuffer, then draws or steps frames, and the pixels are read back
 * afterwards. The Renderer stays pointed there after the call, so it must be redirected before the
 * target is destroyed.
 */
#include "platform/render/Offscreen.h"

#include "platform/graphics/Screen.h"
#include "platform/input/Touch.h"
#include "platform/render/Gl.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Ui.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace lx::render {

namespace {
// Kept to the end of the process: GL objects of finished worlds may be freed as late as exit.
struct ProcessContext {
    std::unique_ptr<Window> window;
};
ProcessContext& context() {
    static auto* c = new ProcessContext;
    return *c;
}
} // namespace

void ensureContext() {
    auto& c = context();
    if (c.window) return;
    // Must precede the Window, since SDL reads the variable when video starts; the final 0 keeps a
    // driver already set in the environment.
    if (!displayAvailable()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.width = 64;
    o.height = 64;
    o.hidden = true;
    o.resizable = false;
    c.window = std::make_unique<Window>(o);
}

void setScreenSize(World& world, int width, int height) {
    Screen& s = world.system<Screen>();
    s.width = width;
    s.height = height;
    world.system<UiSystem>().screenSize = Vec2(float(width), float(height));
    if (auto* t = world.findSystem<TouchSystem>()) t->setScreenSize(Vec2(float(width), float(height)));
}

OffscreenTarget::OffscreenTarget(int width, int height) : w_(width), h_(height) {
    ensureContext();
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w_, h_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w_, h_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

OffscreenTarget::~OffscreenTarget() {
    forgetTargetColor(color_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteRenderbuffers(1, &depth_);
}

void OffscreenTarget::draw(World& world) {
    setScreenSize(world, w_, h_);
    Renderer& r = world.system<Renderer>();
    // Given color_, the Renderer can attach it to its own depth-textured framebuffers and skip the
    // final copy; 0 makes it use its own colour there and copy into fbo_.
    r.setTarget(fbo_, copiedIn ? 0 : color_);
    r.draw(world, w_, h_);
}

void OffscreenTarget::run(World& world, int frames, float dt) {
    // Renderer::onRender takes its size from Screen, so this comes before the first frame.
    setScreenSize(world, w_, h_);
    Renderer& r = world.system<Renderer>();
    r.setTarget(fbo_, copiedIn ? 0 : color_);
    for (int i = 0; i < frames; ++i)
        world.frame(dt);
}

void OffscreenTarget::finish() {
    glFinish();
}

Image OffscreenTarget::read() const {
    Image img;
    img.width = w_;
    img.height = h_;
    img.rgba.resize(size_t(w_) * size_t(h_) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // With an alignment of 8, a 3-pixel row of 12 bytes would be padded to 16 and overrun the
    // buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    size_t row = size_t(w_) * 4;
    std::vector<uint8_t> tmp(row);
    // GL returns the bottom row first. Height 5 swaps rows 0 and 4, then 1 and 3, leaving 2;
    // looping over all rows would undo the flip.
    for (int y = 0; y < h_ / 2; ++y) {
        uint8_t* a = img.rgba.data() + size_t(y) * row;
        uint8_t* b = img.rgba.data() + size_t(h_ - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return img;
}

Image renderWorld(World& world, int width, int height, int frames, float dt) {
    OffscreenTarget t(width, height);
    t.run(world, frames, dt);
    Image img = t.read();
    world.system<Renderer>().setTarget(0);
    return img;
}

} // namespace lx::render
