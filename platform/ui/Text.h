#pragma once
// Screen text label drawn in a RectTransform.
#include "platform/content/Fields.h"
#include "platform/content/Limits.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <string>

namespace lx {

/// Where text sits in its box.
enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

template <> struct EnumNames<TextAlign> {
    static const std::vector<std::pair<const char*, TextAlign>>& names();
};

class Text : public Component {
  public:
    /// UTF-8 text; with richText, <b>, <i>, <color=#RRGGBB> and <size=N> tags.
    std::string text;
    /// Font size in canvas units.
    float fontSize = 36;
    /// Colour and alpha.
    Color color;
    /// Where the text sits in its rectangle.
    TextAlign alignment = TextAlign::Center;
    /// Whether markup tags are interpreted.
    bool richText = true;
    /// Whether pointer presses stop at this label.
    bool raycastTarget = false;

    static void describe(Fields<Text>& f) {
        f("text", &Text::text, MaxBytes{limits::kLabelTextBytes});
        f("fontSize", &Text::fontSize);
        f("color", &Text::color);
        f("alignment", &Text::alignment);
        f("richText", &Text::richText);
        f("raycastTarget", &Text::raycastTarget);
    }
};

} // namespace lx
