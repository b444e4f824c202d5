// The "emoji-pictures" command: draws every emoji the content names to a PNG, for builds that
// ship pictures instead of the colour emoji font (the web page).
#include "app/Cli.h"
#include "app/Commands.h"
#include "platform/content/Content.h"
#include "platform/content/FileRead.h"
#include "platform/content/Limits.h"
#include "platform/render/EmojiFile.h"
#include "platform/render/Fonts.h"
#include "platform/render/Pictures.h"
#include "platform/render/Window.h"
#include "platform/services/FileWrite.h"

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <set>

namespace {

// Walks the document recursively; for objects the loop visits the values, so an emoji written as a
// key is not collected. The set drops repeats, giving one picture per emoji.
void collect(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        // "emoji:" is 6 bytes long: a bare prefix is skipped, and the limit applies to the bytes
        // after it.
        if (s.rfind("emoji:", 0) == 0 && s.size() > 6 && s.size() - 6 <= lx::limits::kEmojiBytes)
            out.insert(s.substr(6));
    } else if (j.is_structured()) {
        for (const auto& v : j)
            collect(v, out);
    }
}

// One line on standard error and status 2: what the command was given is at fault.
int refuse(const std::string& what) {
    std::fprintf(stderr, "lexirun emoji-pictures: %s\n", what.c_str());
    return 2;
}

// The picture a font draws, in the layout the game's PNG writer takes.
bool toImage(SDL_Surface* s, lx::render::Image& image) {
    // RGBA32 means the bytes lie as R, G, B, A on any byte order. The conversion makes a new
    // surface, freed below; `s` stays the caller's to free.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(std::size_t(rgba->w) * std::size_t(rgba->h) * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because SDL may pad rows: a surface 3 pixels wide holds 12 bytes of
    // picture per row, but its pitch can be larger, while the image has no gaps.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.rgba.data() + std::size_t(y) * std::size_t(rgba->w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + std::size_t(y) * std::size_t(rgba->pitch),
                    std::size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

int runEmojiPictures(std::vector<std::string> args) {
    std::string outDir, content = lx::Content::get().root().string();
    CLI::App cli{"Draws the content's emoji to PNG files"};
    cli.add_option("out", outDir, "folder for the pictures")->required();
    cli.add_option("--content", content, "content root to read")->check(CLI::ExistingDirectory);
    if (auto status = app::parseCommandLine(cli, args, "lexirun emoji-pictures")) return *status;
    std::set<std::string> emoji;
    std::error_code ec;
    namespace fs = std::filesystem;
    // With an error code the iterator does not throw: a failure here or in increment ends the
    // loop, and the check after it reports the reason.
    fs::recursive_directory_iterator it(content, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        // A separate error code, so that a failed type check on one entry does not end the walk.
        std::error_code tec;
        if (p.extension() != ".json" || it->is_directory(tec)) continue;
        lx::FileRead in = lx::readFileLimited(p, lx::limits::kContentFileBytes);
        // One unreadable or invalid file stops the command before any picture is drawn.
        if (!in.ok()) return refuse(p.string() + ": " + in.problem(lx::limits::kContentFileBytes));
        auto j = nlohmann::json::parse(in.data, nullptr, false);
        if (j.is_discarded()) return refuse(p.string() + ": not valid JSON");
        collect(j, emoji);
    }
    if (ec) return refuse("cannot read the content folder " + content + ": " + ec.message());
    fs::create_directories(outDir, ec);
    // The folder itself is tested rather than the error code, so one that existed already is
    // accepted.
    if (!fs::is_directory(outDir)) return refuse("cannot make the folder " + outDir);
    // From here failures of the machine's fonts give status 1, against 2 for bad input, and each
    // way out has to call TTF_Quit.
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "lexirun emoji-pictures: cannot start fonts: %s\n", TTF_GetError());
        return 1;
    }
    // The colour font holds one bitmap strike; 109 is the size that selects it.
    const std::string file = lx::render::emojiFontFile();
    TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), 109);
    if (!font) {
        std::fprintf(stderr, "lexirun emoji-pictures: cannot open the colour emoji font: %s\n",
                     file.empty() ? "fontconfig finds none (install fonts-noto-color-emoji)"
                                  : TTF_GetError());
        TTF_Quit();
        return 1;
    }
    int status = 0;
    for (const auto& e : emoji) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, e.c_str(), SDL_Color{255, 255, 255, 255});
        auto file = fs::path(outDir) / lx::render::emojiFileName(e);
        lx::render::Image image;
        // The reason starts as the font's failure, which stands when rendering or conversion
        // fails; the encoder and the file writer get the string to put their own in. The && chain
        // stops at the first step that fails.
        std::string png, why = "the font cannot draw it";
        if (s && toImage(s, image) && lx::render::encodePng(image, png, why) &&
            lx::disk::replaceFile(file, png, lx::limits::kPictureFileBytes, why)) {
            SDL_FreeSurface(s);
            continue;
        }
        if (s) SDL_FreeSurface(s);
        // Leaves the loop instead of returning, so the font is still closed and SDL_ttf shut down.
        // Pictures written before the failure stay in the folder.
        status = refuse("cannot draw emoji \"" + e + "\" to " + file.string() + ": " + why);
        break;
    }
    // The font must be closed before TTF_Quit, which shuts down the library that owns its data.
    TTF_CloseFont(font);
    TTF_Quit();
    // Status 0 means the loop ran to its end, so the size of the set is the number of pictures
    // written; content without emoji reports 0 and succeeds.
    if (status == 0) std::printf("%zu emoji pictures in %s\n", emoji.size(), outDir.c_str());
    return status;
}

} // namespace

static const bool kEmojiRegistered = app::registerCommand("emoji-pictures", runEmojiPictures);
