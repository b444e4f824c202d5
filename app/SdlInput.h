#pragma once
// SDL's keys and pointer events in the game's terms, shared by the desktop window and the web page.
#include "platform/input/Touch.h"

#include <SDL.h>

#include <optional>

namespace app {

/// The game's key an SDL key stands for, if any.
inline std::optional<lx::Key> keyOf(SDL_Keycode k) {
    switch (k) {
    case SDLK_LEFT:
        return lx::Key::Left;
    case SDLK_RIGHT:
        return lx::Key::Right;
    case SDLK_UP:
        return lx::Key::Up;
    case SDLK_DOWN:
        return lx::Key::Down;
    case SDLK_a:
        return lx::Key::A;
    case SDLK_d:
        return lx::Key::D;
    case SDLK_w:
        return lx::Key::W;
    case SDLK_s:
        return lx::Key::S;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
        return lx::Key::Confirm;
    case SDLK_r:
        return lx::Key::Retry;
    case SDLK_ESCAPE:
    case SDLK_p:
        return lx::Key::Pause;
    default:
        return std::nullopt;
    }
}

/// Passes a mouse or touch event to the game's input; false for any other event. Mouse positions
/// are in points (scaled by `pixelRatio`), touch positions normalised to the drawable area.
inline bool forwardPointer(const SDL_Event& e, float pixelRatio, int drawableWidth, int drawableHeight) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches also arrive as synthetic mouse events; the finger events below carry them.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            float x = float(e.button.x) * pixelRatio, y = float(e.button.y) * pixelRatio;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                lx::input::mouseDown(x, y);
            else
                lx::input::mouseUp(x, y);
        }
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
            lx::input::mouseMove(float(e.motion.x) * pixelRatio, float(e.motion.y) * pixelRatio);
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        float x = e.tfinger.x * float(drawableWidth);
        float y = e.tfinger.y * float(drawableHeight);
        auto id = static_cast<long long>(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN)
            lx::input::touchDown(id, x, y);
        else if (e.type == SDL_FINGERMOTION)
            lx::input::touchMove(id, x, y);
        else
            lx::input::touchUp(id, x, y);
        return true;
    }
    default:
        return false;
    }
}

} // namespace app
