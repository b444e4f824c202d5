#include "platform/render/TextAtlas.h"

#include "platform/core/RichText.h"
#include "platform/text/Unicode.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace lx::render {

TextAtlas::TextAtlas(const std::string& fontFile, int basePixels) : base_(basePixels) {
    if (!TTF_WasInit() && TTF_Init() != 0)
        throw std::runtime_error(std::string("cannot start fonts: ") + TTF_GetError());
    font_ = TTF_OpenFont(fontFile.c_str(), basePixels);
    if (!font_) throw std::runtime_error("cannot open font " + fontFile + ": " + TTF_GetError());
    lineHeight_ = float(TTF_FontHeight(font_));
    // Only the coverage is kept: every glyph is drawn in white and tinted by its quad, so one
    // channel holds it (a quarter of the memory of RGBA, here and in the texture).
    pixels_.assign(size_t(size_) * size_t(size_), 0);
    // A covered 2 x 2 block in the corner, for anything that wants a plain texel of the atlas.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            pixels_[size_t(y) * size_t(size_) + size_t(x)] = 255;
    penX_ = 4;
}

TextAtlas::~TextAtlas() {
    if (font_) TTF_CloseFont(font_);
    if (tex_ && epoxy_glsl_version() > 0) glDeleteTextures(1, &tex_);
}

namespace {

// Most of a glyph's cell is clear (the line's height above and below a letter): its quad is cut
// to the inked part. The margin keeps the clear texels that filtering blends into the edge at the
// base level and the next, so the pixels drawn are those the whole cell would give.
void inkBox(Glyph& g, const uint8_t* cell, int w, int h, int stride) {
    int x0 = w, x1 = 0, y0 = h, y1 = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (cell[size_t(y) * size_t(stride) + size_t(x)]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
    if (x1 <= x0) return; // nothing inked
    constexpr int kMargin = 8;
    g.inkMin = Vec2(float(std::max(x0 - kMargin, 0)), float(std::max(y0 - kMargin, 0)));
    g.inkMax = Vec2(float(std::min(x1 + kMargin, w)), float(std::min(y1 + kMargin, h)));
}

} // namespace

const Glyph& TextAtlas::glyph(char32_t c) {
    if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second;
    Glyph g;
    SDL_Color white{255, 255, 255, 255};
    char32_t use = TTF_GlyphIsProvided32(font_, Uint32(c)) ? c : char32_t('?');
    int minx, maxx, miny, maxy, adv = 0;
    TTF_GlyphMetrics32(font_, Uint32(use), &minx, &maxx, &miny, &maxy, &adv);
    g.advance = float(adv);
    SDL_Surface* s = (use == U' ') ? nullptr : TTF_RenderGlyph32_Blended(font_, Uint32(use), white);
    if (s) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (rgba) {
            int w = rgba->w, h = rgba->h;
            if (penX_ + w + 1 > size_) {
                penX_ = 1;
                penY_ += rowH_ + 1;
                rowH_ = 0;
            }
            if (penY_ + h + 1 > size_ && size_ < kMaxSize) grow();
            if (penY_ + h + 1 <= size_) {
                SDL_LockSurface(rgba);
                for (int y = 0; y < h; ++y) {
                    const uint8_t* row =
                        static_cast<uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
                    uint8_t* to = &pixels_[size_t(penY_ + y) * size_t(size_) + size_t(penX_)];
                    for (int x = 0; x < w; ++x)
                        to[x] = row[size_t(x) * 4 + 3];
                }
                SDL_UnlockSurface(rgba);
                g.uv0 = Vec2(float(penX_) / float(size_), float(penY_) / float(size_));
                g.uv1 = Vec2(float(penX_ + w) / float(size_), float(penY_ + h) / float(size_));
                g.width = float(w);
                g.height = float(h);
                inkBox(g, &pixels_[size_t(penY_) * size_t(size_) + size_t(penX_)], w, h, size_);
                penX_ += w + 1;
                rowH_ = std::max(rowH_, h);
                dirty_ = true;
            }
            SDL_FreeSurface(rgba);
        }
    }
    return glyphs_.emplace(c, g).first->second;
}

// Twice the side, the glyphs so far in its top-left quarter: a round's letters and question fit
// the first size, which holds a quarter of the memory (this picture and its texture).
void TextAtlas::grow() {
    int wider = size_ * 2;
    std::vector<uint8_t> px(size_t(wider) * size_t(wider), 0);
    for (int y = 0; y < size_; ++y)
        std::memcpy(&px[size_t(y) * size_t(wider)], &pixels_[size_t(y) * size_t(size_)], size_t(size_));
    pixels_.swap(px);
    for (auto& [c, g] : glyphs_) {
        g.uv0 *= 0.5f;
        g.uv1 *= 0.5f;
    }
    size_ = wider;
    ++grown_;
    kept_.clear();
    dirty_ = true;
}

GLuint TextAtlas::texture() {
    if (!tex_) {
        glGenTextures(1, &tex_);
        glBindTexture(GL_TEXTURE_2D, tex_);
        // One mip level, filtered: half the reads of blending two, and no visible difference here.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (dirty_) {
        glBindTexture(GL_TEXTURE_2D, tex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size_, size_, 0, GL_RED, GL_UNSIGNED_BYTE, pixels_.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        dirty_ = false;
        ++uploads_;
    }
    return tex_;
}

float TextAtlas::lineWidth(std::u32string_view line) {
    float w = 0;
    for (char32_t c : line)
        w += glyph(c).advance;
    return w;
}

std::vector<PlacedGlyph> TextAtlas::layout(std::string_view utf8, HAlign h, VAlign v, float wrapWidth,
                                           bool rich) {
    const int grownBefore = grown_;
    std::vector<Vec4> colors;
    std::u32string text = text::toCodePoints(utf8);
    if (rich) text = richtext::strip(text, &colors);
    colors.resize(text.size(), Vec4(1));
    // Each line keeps where its characters started in `text`, for their colours.
    std::vector<size_t> lineStart;
    // Break into lines: hard breaks, then greedy wrapping at spaces.
    std::vector<std::u32string> lines;
    std::u32string cur;
    size_t curStart = 0;
    auto flush = [&] {
        lines.push_back(cur);
        lineStart.push_back(curStart);
        cur.clear();
    };
    size_t i = 0;
    while (i <= text.size()) {
        if (i == text.size() || text[i] == U'\n') {
            flush();
            ++i;
            curStart = i;
            if (i > text.size()) break;
            continue;
        }
        size_t j = i;
        while (j < text.size() && text[j] != U' ' && text[j] != U'\n')
            ++j;
        std::u32string word = text.substr(i, j - i);
        std::u32string trial = cur.empty() ? word : cur + U' ' + word;
        if (wrapWidth > 0 && !cur.empty() && lineWidth(trial) > wrapWidth) {
            flush();
            curStart = i;
            cur = word;
        } else {
            if (cur.empty()) curStart = i;
            cur = trial;
        }
        i = j < text.size() && text[j] == U' ' ? j + 1 : j;
    }
    float boxH = lineHeight_ * float(lines.size());
    float top = v == VAlign::Top ? 0 : v == VAlign::Middle ? boxH * 0.5f : boxH;
    std::vector<PlacedGlyph> out;
    for (size_t l = 0; l < lines.size(); ++l) {
        float w = lineWidth(lines[l]);
        float x = h == HAlign::Left ? 0 : h == HAlign::Center ? -w * 0.5f : -w;
        float y = top - lineHeight_ * float(l);
        for (size_t k = 0; k < lines[l].size(); ++k) {
            const Glyph& g = glyph(lines[l][k]);
            size_t src = std::min(lineStart[l] + k, colors.size() - 1);
            if (g.width > 0) {
                PlacedGlyph p{Vec2(x, y - g.height), Vec2(x + g.width, y), Vec2(g.uv0.x, g.uv1.y),
                              Vec2(g.uv1.x, g.uv0.y), colors.empty() ? Vec4(1) : colors[src]};
                Vec2 texel = (g.uv1 - g.uv0) / Vec2(g.width, g.height); // y grows down the cell
                p.inkMin = Vec2(x + g.inkMin.x, y - g.inkMax.y);
                p.inkMax = Vec2(x + g.inkMax.x, y - g.inkMin.y);
                p.inkUv0 = g.uv0 + texel * Vec2(g.inkMin.x, g.inkMax.y);
                p.inkUv1 = g.uv0 + texel * Vec2(g.inkMax.x, g.inkMin.y);
                out.push_back(p);
            }
            x += g.advance;
        }
    }
    // Glyphs placed before the atlas grew point at their old places: once more, all in place now.
    if (grown_ != grownBefore) return layout(utf8, h, v, wrapWidth, rich);
    return out;
}

const std::vector<PlacedGlyph>& TextAtlas::keptLayout(std::string_view utf8, HAlign h, VAlign v,
                                                      float wrapWidth, bool rich) {
    constexpr size_t kMaxKept = 1024;
    std::string& key = keyScratch_;
    key.assign(utf8);
    const char box[3] = {char(h), char(v), char(rich)};
    key.append(box, sizeof box);
    key.append(reinterpret_cast<const char*>(&wrapWidth), sizeof wrapWidth);
    if (auto it = kept_.find(key); it != kept_.end()) return it->second;
    std::vector<PlacedGlyph> placed = layout(utf8, h, v, wrapWidth, rich);
    if (kept_.size() >= kMaxKept) kept_.clear();
    return kept_.emplace(key, std::move(placed)).first->second;
}

} // namespace lx::render
