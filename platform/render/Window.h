#pragma once
// The SDL window and its GL context; with SDL_VIDEODRIVER=offscreen there is no display at all.
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace lx::render {

/// An RGBA8 picture, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    /// Pixel at (x, y) from the top-left corner, as 0xRRGGBBAA channels.
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

/// Writes an image as PNG, as the game writes its own files (never through a link, a FIFO or a
/// device at the name, and never past the picture limit); false (and a log line) on failure.
bool savePng(const Image& image, const std::string& file);
/// The PNG bytes of an image; false with `why` set on failure.
bool encodePng(const Image& image, std::string& out, std::string& why);

/// A rectangle of the desktop, in points.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

/// Room kept above a window for the title bar the desktop draws, points.
inline constexpr int kTitleBarRoom = 40;

/// Where a window of `w` x `h` points goes on a display whose usable area is `usable`: shrunk,
/// keeping its shape, until it and its title bar fit, and centred in that area. Never grown; an
/// empty `usable` leaves the size alone at (0, 0).
ScreenRect fitWindow(int w, int h, ScreenRect usable);

struct WindowOptions {
    std::string title = "Lexirun";
    /// Window size in points.
    int width = 720;
    int height = 1280;
    bool resizable = true;
    bool hidden = false;
    bool fullscreen = false;
    /// Shrink the size to the first display's usable area (keeping its shape) and place it there.
    bool fitToDisplay = false;
    /// Swap with the display's refresh where the display offers it (adaptive first).
    bool vsync = false;
};

class Window {
  public:
    /// Opens the window and a GL 3.3 core context (GLES 3.0 when core is refused); throws on failure.
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    /// Drawable size in pixels.
    int drawableWidth() const;
    int drawableHeight() const;
    /// Window size in points.
    int width() const;
    int height() const;
    void swap();
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    /// Reads back the current back buffer.
    Image readPixels() const;
    /// Name of the video driver in use ("x11", "offscreen", ...).
    static std::string videoDriver();

  private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
};

/// Whether a display is reachable: a DISPLAY or WAYLAND_DISPLAY, or an explicit SDL video driver.
bool displayAvailable();

} // namespace lx::render
