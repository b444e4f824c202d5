#pragma once
// Textures of pictures: PNG files of the content root, or "emoji:<char>" from the pictures an install
// ships (the content root's emoji/) or else the colour emoji font.
#include "platform/render/Gl.h"

#include <string>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace lx::render {

struct Texture {
    GLuint id = 0;
    int width = 0;
    int height = 0;
    explicit operator bool() const { return id != 0; }
};

/// An RGBA texture from an SDL surface (any format).
Texture uploadSurface(SDL_Surface* surface);

class Pictures {
  public:
    Pictures() = default;
    ~Pictures();
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    /// The texture of a picture path; an empty texture (logged once) when it cannot be made.
    const Texture& get(const std::string& picture);
    /// Renders an emoji glyph as a colour surface (136 x 128 from the emoji font), or nullptr.
    SDL_Surface* renderEmoji(const std::string& utf8);

  private:
    std::unordered_map<std::string, Texture> cache_;
    TTF_Font* emoji_ = nullptr;
    bool emojiTried_ = false;
};

} // namespace lx::render
