#pragma once
// The markup of drawn text: <b>, <i>, <size=..>, <color=..> and their closing tags. Anything else
// between '<' and '>' is plain text and is drawn as written. Text drawing, the typewriter tween and
// the content loader all read markup and colours here, so what one writes the others understand.
#include "platform/core/Math.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lx::richtext {

enum class TagKind { Bold, Italic, Size, Color };

/// A markup tag found in a text; `length` is 0 when there is none.
template <class Ch> struct Tag {
    size_t length = 0;
    TagKind kind = TagKind::Bold;
    bool closing = false;
    /// What follows '=' in an opening size or colour tag.
    std::basic_string_view<Ch> value;
};

/// The name a tag is written with: "b", "i", "size" or "color".
std::string_view tagName(TagKind kind);

/// The tag that starts at s[i]: from '<' to the first '>' after it, when what lies between is one
/// of the known forms (exactly, in lower case).
template <class Ch> Tag<Ch> tagAt(std::basic_string_view<Ch> s, size_t i) {
    Tag<Ch> t;
    if (i >= s.size() || s[i] != Ch('<')) return t;
    size_t end = s.find(Ch('>'), i + 1);
    if (end == s.npos) return t;
    std::basic_string_view<Ch> body = s.substr(i + 1, end - i - 1);
    t.closing = !body.empty() && body[0] == Ch('/');
    if (t.closing) body.remove_prefix(1);
    auto is = [&](std::string_view word) {
        if (body.size() != word.size()) return false;
        for (size_t k = 0; k < word.size(); ++k)
            if (body[k] != Ch(word[k])) return false;
        return true;
    };
    auto opens = [&](std::string_view word) { // "size=" and "color=" take any value
        if (t.closing || body.size() < word.size()) return false;
        for (size_t k = 0; k < word.size(); ++k)
            if (body[k] != Ch(word[k])) return false;
        t.value = body.substr(word.size());
        return true;
    };
    if (!t.closing && (is("b") || is("i"))) {
        t.kind = body[0] == Ch('b') ? TagKind::Bold : TagKind::Italic;
    } else if (t.closing && (is("b") || is("i") || is("size") || is("color"))) {
        t.kind = body[0] == Ch('b')   ? TagKind::Bold
                 : body[0] == Ch('i') ? TagKind::Italic
                 : body[0] == Ch('s') ? TagKind::Size
                                      : TagKind::Color;
    } else if (opens("size=")) {
        t.kind = TagKind::Size;
    } else if (opens("color=")) {
        t.kind = TagKind::Color;
    } else {
        return Tag<Ch>{};
    }
    t.length = end - i + 1;
    return t;
}

/// Reads "RRGGBB" or "RRGGBBAA" hexadecimal digits (either case) into `out`; false, leaving `out`
/// alone, when the digits are not that.
template <class Ch> bool parseHexColor(std::basic_string_view<Ch> digits, Color& out) {
    if (digits.size() != 6 && digits.size() != 8) return false;
    float v[4] = {1, 1, 1, 1};
    for (size_t k = 0; k < digits.size(); k += 2) {
        int byte = 0;
        for (size_t d = k; d < k + 2; ++d) {
            Ch c = digits[d];
            int n = (c >= Ch('0') && c <= Ch('9'))   ? int(c - Ch('0'))
                    : (c >= Ch('a') && c <= Ch('f')) ? int(c - Ch('a')) + 10
                    : (c >= Ch('A') && c <= Ch('F')) ? int(c - Ch('A')) + 10
                                                     : -1;
            if (n < 0) return false;
            byte = byte * 16 + n;
        }
        v[k / 2] = float(byte) / 255.0f;
    }
    out = Color(v[0], v[1], v[2], v[3]);
    return true;
}

/// The characters a text draws, its markup taken out, with the colour each is drawn in (white
/// outside colour tags; a colour tag with a bad value keeps the colour around it).
std::u32string strip(std::u32string_view text, std::vector<Vec4>* colors);

} // namespace lx::richtext
