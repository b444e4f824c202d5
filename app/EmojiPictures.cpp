// The "emoji-pictures" command: draws every emoji the content names to a PNG, for builds that
// ship pictures instead of the colour emoji font (the web page).
#include "app/Commands.h"
#include "platform/content/Content.h"
#include "platform/content/Limits.h"
#include "platform/render/EmojiFile.h"
#include "platform/render/Fonts.h"
#include "platform/render/Pictures.h"

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <set>

namespace {

void collect(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s.rfind("emoji:", 0) == 0 && s.size() > 6 && s.size() - 6 <= lx::limits::kEmojiBytes)
            out.insert(s.substr(6));
    } else if (j.is_structured()) {
        for (const auto& v : j)
            collect(v, out);
    }
}

int runEmojiPictures(std::vector<std::string> args) {
    std::string outDir, content = lx::Content::get().root().string();
    CLI::App cli{"Draws the content's emoji to PNG files"};
    cli.add_option("out", outDir, "folder for the pictures")->required();
    cli.add_option("--content", content, "content root to read")->check(CLI::ExistingDirectory);
    try {
        std::vector<std::string> rev(args.rbegin(), args.rend());
        cli.parse(rev);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    std::set<std::string> emoji;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(content)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        try {
            collect(nlohmann::json::parse(in), emoji);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "lexirun: %s: %s\n", entry.path().string().c_str(), e.what());
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "lexirun: cannot start fonts: %s\n", TTF_GetError());
        return 1;
    }
    // The colour font holds one bitmap strike; 109 is the size that selects it.
    const std::string file = lx::render::emojiFontFile();
    TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), 109);
    if (!font) {
        std::fprintf(stderr, "lexirun: cannot open the colour emoji font: %s\n",
                     file.empty() ? "fontconfig finds none (install fonts-noto-color-emoji)"
                                  : TTF_GetError());
        TTF_Quit();
        return 1;
    }
    int status = 0;
    for (const auto& e : emoji) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, e.c_str(), SDL_Color{255, 255, 255, 255});
        auto file = std::filesystem::path(outDir) / lx::render::emojiFileName(e);
        if (!s || IMG_SavePNG(s, file.string().c_str()) != 0) {
            std::fprintf(stderr, "lexirun: cannot draw emoji \"%s\" to %s\n", e.c_str(),
                         file.string().c_str());
            status = 1;
        }
        if (s) SDL_FreeSurface(s);
    }
    TTF_CloseFont(font);
    TTF_Quit();
    std::printf("%zu emoji pictures in %s\n", emoji.size(), outDir.c_str());
    return status;
}

} // namespace

static const bool kEmojiRegistered = app::registerCommand("emoji-pictures", runEmojiPictures);
