#include "platform/render/Pictures.h"

#include "platform/content/Content.h"
#include "platform/content/FileRead.h"
#include "platform/content/Limits.h"
#include "platform/core/Log.h"
#include "platform/render/EmojiFile.h"
#include "platform/render/Fonts.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace lx::render {

Texture uploadSurface(SDL_Surface* surface) {
    Texture t;
    if (!surface) return t;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return t;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    SDL_LockSurface(rgba);
    // Rows may be padded; upload row by row when they are.
    if (rgba->pitch == rgba->w * 4) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba->pixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        for (int y = 0; y < rgba->h; ++y)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, rgba->w, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                            static_cast<uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch));
    }
    SDL_UnlockSurface(rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    // One mip level, filtered: half the reads of blending two, and no visible difference here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.width = rgba->w;
    t.height = rgba->h;
    SDL_FreeSurface(rgba);
    return t;
}

Pictures::~Pictures() {
    if (emoji_) TTF_CloseFont(emoji_);
    if (epoxy_glsl_version() > 0)
        for (auto& [k, t] : cache_)
            if (t.id) glDeleteTextures(1, &t.id);
}

namespace {

// The file read within its limit, its size taken from the header, and only then decoded: the
// decoder would allocate whatever the header claims.
SDL_Surface* loadPng(const std::string& picture, const std::filesystem::path& file) {
    FileRead r = readFileLimited(file, limits::kPictureFileBytes);
    if (!r.ok()) {
        log::error("cannot load picture \"" + picture + "\": " + r.problem(limits::kPictureFileBytes));
        return nullptr;
    }
    long w = 0, h = 0;
    if (!pngSize(r.data, w, h)) {
        log::error("cannot load picture \"" + picture + "\": not a PNG file");
        return nullptr;
    }
    if (w < 1 || h < 1 || w > limits::kPictureSide || h > limits::kPictureSide ||
        w * h > limits::kPicturePixels) {
        log::error("cannot load picture \"" + picture + "\": " + std::to_string(w) + " x " +
                   std::to_string(h) + " pixels is past the limit of " +
                   std::to_string(limits::kPictureSide) + " on a side");
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(r.data.data(), static_cast<int>(r.data.size()));
    SDL_Surface* s = rw ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr;
    if (!s) log::error("cannot load picture \"" + picture + "\": " + IMG_GetError());
    return s;
}

} // namespace

SDL_Surface* Pictures::renderEmoji(const std::string& utf8) {
#ifdef __EMSCRIPTEN__
    // Drawn ahead of time by the native game; the colour font is not shipped to the browser.
    if (utf8.empty()) return nullptr;
    std::string file = std::string(kEmojiPictureDir) + "/" + emojiFileName(utf8);
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) log::error("no picture of emoji \"" + utf8 + "\" in " + file);
    return s;
#else
    if (utf8.empty()) return nullptr;
    // The pictures an install ships come first; the colour font, where there is one, draws the rest.
    std::error_code ec;
    const std::filesystem::path file = Content::get().root() / "emoji" / emojiFileName(utf8);
    if (std::filesystem::is_regular_file(file, ec))
        if (SDL_Surface* s = loadPng("emoji:" + utf8, file)) return s;
    if (!emojiTried_) {
        emojiTried_ = true;
        if (!TTF_WasInit()) TTF_Init();
        const std::string font = emojiFontFile();
        // The colour font holds one bitmap strike; 109 is the size that selects it.
        if (!font.empty()) emoji_ = TTF_OpenFont(font.c_str(), 109);
        if (!emoji_)
            log::error(font.empty() ? std::string("no colour emoji font and no pre-drawn emoji pictures")
                                    : std::string("cannot open the emoji font: ") + TTF_GetError());
    }
    if (!emoji_) return nullptr;
    SDL_Color white{255, 255, 255, 255};
    return TTF_RenderUTF8_Blended(emoji_, utf8.c_str(), white);
#endif
}

const Texture& Pictures::get(const std::string& picture) {
    if (auto it = cache_.find(picture); it != cache_.end()) return it->second;
    Texture t;
    SDL_Surface* s = nullptr;
    if (picture.rfind("emoji:", 0) == 0) {
        if (picture.size() - 6 <= limits::kEmojiBytes) s = renderEmoji(picture.substr(6));
        if (!s) log::error("cannot draw picture \"" + picture + "\"");
    } else if (!picture.empty()) {
        try {
            s = loadPng(picture, Content::get().resolve(picture, ""));
        } catch (const ContentError& e) {
            log::error(e.what());
        }
    }
    if (s) {
        t = uploadSurface(s);
        SDL_FreeSurface(s);
    }
    return cache_.emplace(picture, t).first->second;
}

} // namespace lx::render
