#pragma once
// Glyphs of one font rendered with SDL2_ttf into a growing texture atlas of their coverage.
#include "platform/core/Math.h"
#include "platform/render/Gl.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace lx::render {

/// Where a glyph lies in the atlas and how it sits on the line, in pixels of the base size.
struct Glyph {
    Vec2 uv0{0}, uv1{0};
    /// Cell size in base pixels; the cell's top is at the font's ascent above the baseline.
    float width = 0, height = 0;
    float advance = 0;
    /// The inked part of the cell with a clear margin, in pixels from the cell's top left (empty
    /// when nothing is inked): a quad over it alone draws the same as one over the whole cell.
    Vec2 inkMin{0}, inkMax{0};
};

/// One positioned glyph of a laid-out text, in base pixels (y up, origin at the text box's top left).
struct PlacedGlyph {
    Vec2 min, max;
    Vec2 uv0, uv1;
    /// Colour set by a <color=#RRGGBB> tag of rich text; (1, 1, 1, 1) when none.
    Vec4 color{1};
    /// The glyph's inked part (see Glyph) and its texture coordinates: what is worth drawing.
    Vec2 inkMin{0}, inkMax{0}, inkUv0{0}, inkUv1{0};
};

/// Alignment inside the text box.
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

class TextAtlas {
  public:
    /// Opens `fontFile` at `basePixels`; throws std::runtime_error when it cannot.
    TextAtlas(const std::string& fontFile, int basePixels);
    ~TextAtlas();
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;

    /// The glyph of a code point, rendered into the atlas on first use.
    const Glyph& glyph(char32_t c);
    /// Uploads new glyphs and returns the texture: one channel (red) holding each glyph's coverage.
    GLuint texture();
    /// Line height in base pixels.
    float lineHeight() const { return lineHeight_; }
    float basePixels() const { return float(base_); }
    /// Side of the atlas in texels; it doubles when full, up to 2048.
    int size() const { return size_; }
    /// Grows by one whenever texture() uploads new glyphs.
    int revision() const { return uploads_; }

    /// Lays out UTF-8 text ('\n' breaks lines; `wrapWidth` > 0 wraps at spaces) in base pixels.
    /// The result spans the box [0, boxWidth] x [-boxHeight, 0] positioned by the alignment
    /// around (0, 0): Center/Middle put the box's centre at the origin.
    std::vector<PlacedGlyph> layout(std::string_view utf8, HAlign h, VAlign v, float wrapWidth = 0,
                                    bool rich = false);
    /// The same layout, kept for the next call with the same text and box: most text on the screen
    /// is the same from frame to frame. Valid until the next call.
    const std::vector<PlacedGlyph>& keptLayout(std::string_view utf8, HAlign h, VAlign v, float wrapWidth = 0,
                                               bool rich = false);
    /// Width in base pixels of a single line.
    float lineWidth(std::u32string_view line);

  private:
    TTF_Font* font_ = nullptr;
    int base_;
    float lineHeight_ = 0;
    static constexpr int kMaxSize = 2048;
    void grow();
    int size_ = 1024; // grows up to kMaxSize
    int grown_ = 0;
    std::vector<uint8_t> pixels_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    int penX_ = 1, penY_ = 1, rowH_ = 0;
    bool dirty_ = true;
    int uploads_ = 0;
    GLuint tex_ = 0;
    // Layouts by text and box; dropped when the atlas grows (their texture coordinates move) and
    // when they grow too many (text that changes every frame).
    std::unordered_map<std::string, std::vector<PlacedGlyph>> kept_;
    std::string keyScratch_;
};

} // namespace lx::render
