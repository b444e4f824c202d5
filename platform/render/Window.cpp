/*
 * Opens an SDL window with an OpenGL context and turns a drawn frame into a PNG. The constructor
 * starts SDL video, takes size and place from fitWindow when asked, makes the context, then sets
 * the swap interval, which needs a current context. readPixels copies the back buffer into an
 * Image with its top row first, the order encodePng takes. encodePng gives SDL_image a stream of
 * callbacks that fill a string, and savePng hands that string to the disk writer.
 */
#include "platform/render/Window.h"

#include "platform/content/Limits.h"
#include "platform/core/Log.h"
#include "platform/render/Gl.h"
#include "platform/services/FileWrite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace lx::render {

// A variable that is set but empty counts as absent, so DISPLAY="" alone gives false.
bool displayAvailable() {
    auto set = [](const char* n) {
        const char* v = std::getenv(n);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

namespace {
// An SDL stream that appends to a string: the picture is encoded in memory and written by the
// game's own file writer, which never follows a link or waits on a FIFO at the picture's name.
struct StringStream {
    std::string* out;
    size_t pos = 0;
};
// Grows the string just when the write runs past its end, so a write after a seek back overwrites
// in place: 4 bytes at position 8 of a 10-byte string make it 12 long. SDL2 expects the number of
// objects written, not bytes, hence count.
size_t writeString(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* st = static_cast<StringStream*>(rw->hidden.unknown.data1);
    const size_t n = size * count;
    if (st->out->size() < st->pos + n) st->out->resize(st->pos + n);
    st->out->replace(st->pos, n, static_cast<const char*>(data), n);
    st->pos += n;
    return count;
}
size_t readNothing(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}
Sint64 sizeOfString(SDL_RWops* rw) {
    return Sint64(static_cast<StringStream*>(rw->hidden.unknown.data1)->out->size());
}
// A target outside 0..size is refused with -1 and leaves the position alone, so a later write
// cannot leave a gap in the string.
Sint64 seekString(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* st = static_cast<StringStream*>(rw->hidden.unknown.data1);
    Sint64 base = whence == RW_SEEK_SET   ? 0
                  : whence == RW_SEEK_CUR ? Sint64(st->pos)
                                          : Sint64(st->out->size());
    if (base + offset < 0 || base + offset > Sint64(st->out->size())) return -1;
    st->pos = size_t(base + offset);
    return Sint64(st->pos);
}
// Frees just the SDL_RWops; the StringStream is a local of encodePng and the string belongs to its
// caller.
int closeStringStream(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}
} // namespace

// Needs image.rgba to hold width * height * 4 bytes, since the size is not checked here. On
// failure `out` may already hold part of a PNG, so use it only after true.
bool encodePng(const Image& image, std::string& out, std::string& why) {
    out.clear();
    if (image.width <= 0 || image.height <= 0) {
        why = "the picture is empty";
        return false;
    }
    // The surface borrows the image's pixels instead of copying them, so the image must outlive
    // it; the const_cast is there because SDL takes a plain pointer. RGBA32 means the byte order
    // R, G, B, A on every machine.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        why = SDL_GetError();
        return false;
    }
    StringStream stream{&out};
    SDL_RWops* rw = SDL_AllocRW();
    bool ok = rw != nullptr;
    if (rw) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->size = sizeOfString;
        rw->seek = seekString;
        rw->read = readNothing;
        rw->write = writeString;
        rw->close = closeStringStream;
        rw->hidden.unknown.data1 = &stream;
        // The final 1 makes SDL_image close the stream, which runs closeStringStream, so rw must
        // not be freed again here.
        ok = IMG_SavePNG_RW(s, rw, 1) == 0;
    }
    if (!ok) why = IMG_GetError();
    SDL_FreeSurface(s);
    return ok;
}

bool savePng(const Image& image, const std::string& file) {
    std::string png, why;
    // The file is touched only once encoding has succeeded; whichever step fails leaves its reason
    // in `why` for the log line.
    bool ok = encodePng(image, png, why) && disk::replaceFile(file, png, limits::kPictureFileBytes, why);
    if (!ok) log::error("screenshot: cannot write " + file + ": " + why);
    return ok;
}

ScreenRect fitWindow(int w, int h, ScreenRect usable) {
    if (usable.w <= 0 || usable.h <= 0 || w <= 0 || h <= 0) return {0, 0, w, h};
    // A few points at the sides and below, the title bar above.
    const int roomW = std::max(1, usable.w - 16), roomH = std::max(1, usable.h - kTitleBarRoom - 8);
    // The tightest of three limits wins, and 1.0 prevents growth. For 720 x 1280 in a usable 1440
    // x 900 at (0, 0), the room is 1424 x 852 and the scale 852 / 1280 = 0.665625; the window
    // becomes 479 x 852 at (480, 40).
    double scale = std::min({1.0, double(roomW) / w, double(roomH) / h});
    int fw = w, fh = h;
    if (scale < 1) {
        // The longer side sets the shorter, so the shape stays as it was (9:16 stays 9:16).
        if (h >= w) {
            fh = std::max(1, int(std::floor(h * scale)));
            // The lower bound of 1 keeps a very thin window from rounding to zero width.
            fw = std::max(1, std::min(roomW, int(std::lround(double(fh) * w / h))));
        } else {
            fw = std::max(1, int(std::floor(w * scale)));
            fh = std::max(1, std::min(roomH, int(std::lround(double(fw) * h / w))));
        }
    }
    ScreenRect r{0, 0, fw, fh};
    r.x = usable.x + std::max(0, (usable.w - fw) / 2);
    // Centring alone could push the title bar off the top: in the 900-point example it gives 24,
    // so 40 is used.
    r.y = usable.y + std::max(kTitleBarRoom, (usable.h - fh) / 2);
    // Matters when the usable height is below 41 points: at 40 the window is 1 point high and
    // moves from 40 up to 39.
    if (r.y + fh > usable.y + usable.h) r.y = std::max(usable.y, usable.y + usable.h - fh);
    return r;
}

namespace {
// These attributes are global SDL state read when a context is created, so all three are set again
// for each attempt. Returns null when the driver refuses.
SDL_GLContext tryContext(SDL_Window* w, int profile, int major, int minor) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    return SDL_GL_CreateContext(w);
}
} // namespace

Window::Window(const WindowOptions& o) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot start video: ") + SDL_GetError());
    // The framebuffer attributes must come before SDL_CreateWindow, which may choose the pixel
    // format from them.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, o.depthBuffer ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
#ifdef __EMSCRIPTEN__
    // An opaque canvas: the page composites it without blending it over what lies beneath.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
#endif
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    fullscreen_ = o.fullscreen;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = o.width, h = o.height;
    SDL_Rect usable;
    // If SDL cannot report the usable area, the requested size stays and the window is centred.
    if (o.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        ScreenRect r = fitWindow(o.width, o.height, {usable.x, usable.y, usable.w, usable.h});
        x = r.x, y = r.y, w = r.w, h = r.h;
    }
    window_ = SDL_CreateWindow(o.title.c_str(), x, y, w, h, flags);
    if (!window_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    // LEXIRUN_GLES=1 asks for the phone's API first, to try the shaders as they run there.
    const char* gles = std::getenv("LEXIRUN_GLES");
    bool esFirst = gles && std::strcmp(gles, "1") == 0;
    SDL_GLContext ctx = esFirst ? tryContext(window_, SDL_GL_CONTEXT_PROFILE_ES, 3, 0)
                                : tryContext(window_, SDL_GL_CONTEXT_PROFILE_CORE, 3, 3);
    // The second attempt asks for whichever API was not tried first.
    if (!ctx)
        ctx = esFirst ? tryContext(window_, SDL_GL_CONTEXT_PROFILE_CORE, 3, 3)
                      : tryContext(window_, SDL_GL_CONTEXT_PROFILE_ES, 3, 0);
    if (!ctx) {
        // Copy the message before destroying the window, as later SDL calls may change it. The
        // destructor does not run when a constructor throws, so the window has to be released
        // here.
        std::string err = SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        throw std::runtime_error("cannot make a GL 3.3 or GLES 3.0 context: " + err);
    }
    context_ = ctx;
    SDL_GL_MakeCurrent(window_, ctx);
    // Adaptive sync first (a late frame tears instead of waiting a whole refresh), then plain sync;
    // a display that offers neither swaps at once.
    if (!o.vsync || (SDL_GL_SetSwapInterval(-1) != 0 && SDL_GL_SetSwapInterval(1) != 0))
        SDL_GL_SetSwapInterval(0);
}

// The context goes first, while the window it was made for still exists.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

// Differs from width() on a high-density display: a 720-point window at scale 2 is 1440 pixels
// wide. Use this one for GL sizes.
int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}
int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}
int Window::width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}
int Window::height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::setFullscreen(bool on) {
    // The flag follows only a successful switch, so fullscreen() keeps the old answer when SDL
    // refuses.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

// Call it with this context current and before swap(), after which the back buffer's contents are
// undefined. Framebuffer 0 stays bound and the pack alignment stays 1 afterwards.
Image Window::readPixels() const {
    Image img;
    img.width = drawableWidth();
    img.height = drawableHeight();
    img.rgba.resize(size_t(img.width) * size_t(img.height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    // GL rows start at the bottom.
    size_t row = size_t(img.width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle; with 5 rows, 0 and 4 then 1 and 3 change
    // places and row 2 stays.
    for (int y = 0; y < img.height / 2; ++y) {
        uint8_t* a = img.rgba.data() + size_t(y) * row;
        uint8_t* b = img.rgba.data() + size_t(img.height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return img;
}

std::string Window::videoDriver() {
    const char* d = SDL_GetCurrentVideoDriver();
    // SDL returns null before video is initialised, and a std::string must not be built from null.
    return d ? d : "";
}

} // namespace lx::render
