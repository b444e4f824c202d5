// Registration of the UI's plain data components.
#include "platform/ui/GroundMarker.h"
#include "platform/ui/Image.h"
#include "platform/ui/MaterialColor.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"

namespace lx {

// Pairs the TextAlign values with their text names. Nothing ties this table to the enum, so a
// value added there needs a row here as well.
const std::vector<std::pair<const char*, TextAlign>>& EnumNames<TextAlign>::names() {
    // Built on the first call and shared by later ones, which is why a reference can be returned.
    static const std::vector<std::pair<const char*, TextAlign>> n = {
        {"TopLeft", TextAlign::TopLeft},         {"Top", TextAlign::Top},
        {"TopRight", TextAlign::TopRight},       {"Left", TextAlign::Left},
        {"Center", TextAlign::Center},           {"Right", TextAlign::Right},
        {"BottomLeft", TextAlign::BottomLeft},   {"Bottom", TextAlign::Bottom},
        {"BottomRight", TextAlign::BottomRight},
    };
    return n;
}

// The string is the name the type is registered under.
LX_REGISTER_COMPONENT(lx::Image, "Image")
LX_REGISTER_COMPONENT(lx::Text, "Text")
LX_REGISTER_COMPONENT(lx::TextMesh, "TextMesh")
LX_REGISTER_COMPONENT(lx::SpriteRenderer, "SpriteRenderer")
LX_REGISTER_COMPONENT(lx::MaterialColor, "MaterialColor")
LX_REGISTER_COMPONENT(lx::GroundMarker, "GroundMarker")

} // namespace lx
