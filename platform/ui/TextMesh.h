#pragma once
// A text label in the 3D world, placed and turned by its object's transform.
#include "platform/ui/Text.h"

namespace lx {

class TextMesh : public Component {
  public:
    /// UTF-8 text (markup as for Text).
    std::string text;
    /// Height of a line in world units.
    float fontSize = 1;
    /// Colour and alpha.
    Color color;
    /// Which point of the text block sits at the object's position.
    TextAlign anchor = TextAlign::Center;
    /// Whether markup tags are interpreted.
    bool richText = true;

    static void describe(Fields<TextMesh>& f) {
        f("text", &TextMesh::text, MaxBytes{limits::kLabelTextBytes});
        f("fontSize", &TextMesh::fontSize);
        f("color", &TextMesh::color);
        f("anchor", &TextMesh::anchor);
        f("richText", &TextMesh::richText);
    }
};

} // namespace lx
