#pragma once
// Where a pre-drawn emoji picture is kept: the web build ships these instead of the colour font.
#include <cstdio>
#include <string>

namespace lx::render {

/// File name of an emoji's picture: the hex of its UTF-8 bytes ("f09f8d8e.png").
inline std::string emojiFileName(const std::string& utf8) {
    std::string name;
    char hex[3];
    for (unsigned char c : utf8) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        name += hex;
    }
    return name + ".png";
}

/// Folder of the emoji pictures in the web build's file system.
inline constexpr const char* kEmojiPictureDir = "/emoji";

} // namespace lx::render
