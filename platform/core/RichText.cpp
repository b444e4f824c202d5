/*
 * Gives each tag kind its written name and strips markup from text, walking it once and giving
 * every kept character the colour on top of a stack.
 */
#include "platform/core/RichText.h"

namespace lx::richtext {

std::string_view tagName(TagKind kind) {
    switch (kind) {
    case TagKind::Bold:
        return "b";
    case TagKind::Italic:
        return "i";
    case TagKind::Size:
        return "size";
    case TagKind::Color:
        return "color";
    }
    return "";
}

std::u32string strip(std::u32string_view text, std::vector<Vec4>* colors) {
    std::u32string out;
    out.reserve(text.size());
    // Colour tags nest: a closing one brings back the colour around it.
    std::vector<Vec4> stack{Vec4(1)};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'<') {
            if (Tag<char32_t> t = tagAt(text, i); t.length) {
                if (t.kind == TagKind::Color) {
                    if (t.closing) {
                        // The white entry at the bottom stays, so stack.back() is valid even after
                        // a stray closing tag.
                        if (stack.size() > 1) stack.pop_back();
                    } else {
                        std::u32string_view v = t.value;
                        if (!v.empty() && v[0] == U'#') v.remove_prefix(1);
                        Color c;
                        // A bad value pushes the surrounding colour again, so its closing tag pops
                        // this entry and not the outer one.
                        stack.push_back(parseHexColor(v, c) ? Vec4(c.r, c.g, c.b, c.a) : stack.back());
                    }
                }
                // The loop adds the last step: "<b>" at 4 moves i to 6, then 7.
                i += t.length - 1;
                continue;
            }
        }
        out.push_back(text[i]);
        if (colors) colors->push_back(stack.back());
    }
    return out;
}

} // namespace lx::richtext
