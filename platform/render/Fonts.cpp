#include "platform/render/Fonts.h"

#include <SDL_ttf.h>

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <filesystem>

namespace lx::render {

namespace {

#ifndef __EMSCRIPTEN__
// The best match for `pattern`, when it is a font file that exists and, for `wantColour`, a colour
// font (fontconfig falls back to any font, which would draw emoji as empty boxes).
std::string match(const char* pattern, bool wantColour) {
    if (!FcInit()) return {};
    std::string file;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) {
        FcFini();
        return {};
    }
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pat, &result);
    if (found) {
        FcChar8* path = nullptr;
        FcBool colour = FcFalse;
        FcPatternGetBool(found, FC_COLOR, 0, &colour);
        std::error_code ec;
        if (FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path &&
            (!wantColour || colour) && std::filesystem::is_regular_file(reinterpret_cast<char*>(path), ec))
            file = reinterpret_cast<char*>(path);
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pat);
    // Looked up twice per run: let fontconfig free its caches rather than hold them for the game's life.
    FcFini();
    return file;
}
#endif

} // namespace

std::string textFontFile() {
#ifdef __EMSCRIPTEN__
    // The web page packs this one file at this path.
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
#else
    static const std::string file = match("DejaVu Sans:weight=bold", false);
    return file;
#endif
}

std::string emojiFontFile() {
#ifdef __EMSCRIPTEN__
    return {};
#else
    static const std::string file = match("Noto Color Emoji", true);
    return file;
#endif
}

std::string textFontProblem() {
    const std::string file = textFontFile();
    if (file.empty()) return "no usable font: fontconfig finds none (install fonts-dejavu-core)";
    if (!TTF_WasInit() && TTF_Init() != 0) return std::string("cannot start fonts: ") + TTF_GetError();
    TTF_Font* font = TTF_OpenFont(file.c_str(), 16);
    if (!font) return "no usable font: cannot open " + file + ": " + TTF_GetError();
    TTF_CloseFont(font);
    return {};
}

} // namespace lx::render
