#pragma once
// Upper bounds on what files and content may make the game hold. Each is far above anything the
// shipped content uses and low enough that the worst case stays a small part of a gigabyte
// (the README's authoring section gives the figures).
#include <cstddef>

namespace lx::limits {

/// A content JSON file (levels, templates, scenes, data assets); the largest shipped is under 100 KiB.
inline constexpr std::size_t kContentFileBytes = 4u << 20;
/// A picture file of the content root.
inline constexpr std::size_t kPictureFileBytes = 16u << 20;
/// A picture's width or height in pixels, and its pixel count (decoded at 4 bytes a pixel).
inline constexpr long kPictureSide = 4096;
inline constexpr long kPicturePixels = 4096L * 4096L;
/// The save file: a few small records.
inline constexpr std::size_t kSaveFileBytes = 1u << 20;
/// The window's remembered size.
inline constexpr std::size_t kSettingsFileBytes = 64u << 10;
/// The analytics file: about 600,000 rounds; past it rounds are no longer recorded (and it says so).
inline constexpr std::size_t kAnalyticsFileBytes = 64u << 20;
/// Objects one template builds, the templates it places included.
inline constexpr long kTemplateObjects = 20000;
/// UTF-8 bytes of a label's text.
inline constexpr std::size_t kLabelTextBytes = 4096;
/// UTF-8 bytes of an emoji picture's character sequence.
inline constexpr std::size_t kEmojiBytes = 64;

} // namespace lx::limits
