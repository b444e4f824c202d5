#pragma once
// Bounds on the sizes a level asks for: the field, its cubes, the letter pool, the word and its
// question. The authoring tool refuses values past them and a level file holding them does not load.
#include "platform/content/Fields.h"
#include "platform/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Code::Limits {

/// Field columns or rows.
inline constexpr int kFieldSide = 64;
/// Cubes of the field (columns x rows); each is a physics body.
inline constexpr long kFieldCubes = 2048;
/// Letters of the pool (word length x difficulty + filler letters).
inline constexpr long kPoolLetters = 4096;
/// Letters of the answer word (one slot each on every board).
inline constexpr std::size_t kWordLetters = 32;
/// UTF-8 bytes of the question.
inline constexpr std::size_t kQuestionBytes = 1000;
/// Runners of one level.
inline constexpr std::size_t kRunners = 32;
/// UTF-8 bytes of one pool entry: a cube shows one letter, with room for its accents.
inline constexpr std::size_t kPoolEntryBytes = 16;
/// The pool-size factor (pool letters = word letters x this).
inline constexpr int kDifficulty = static_cast<int>(kPoolLetters / kWordLetters);
/// UTF-8 bytes of a runner's or a board's name.
inline constexpr std::size_t kNameBytes = 64;

/// Field checks: the field's columns and rows, and the answer word's letters.
void checkFieldSize(const glm::ivec2& size, lx::LoadContext& c);
void checkWord(const std::string& word, lx::LoadContext& c);
/// A letter pool (or the filler letters): at most kPoolLetters entries of at most kPoolEntryBytes.
void checkPool(const std::vector<std::string>& pool, lx::LoadContext& c);
/// The pool-size factor: 0 to kDifficulty.
void checkDifficulty(const std::int32_t& difficult, lx::LoadContext& c);
/// The field's spacing: 1 (cubes side by side) to 8 world units along x and z.
void checkSpacing(const lx::Vec2& space, lx::LoadContext& c);
/// Whether a text is a language tag: two or three letters, then subtags of letters and digits ("en", "tr",
/// "az-Latn").
bool isLanguageTag(const std::string& tag);
void checkLanguage(const std::string& language, lx::LoadContext& c);
/// A runner's or a board's name.
void checkName(const std::string& name, lx::LoadContext& c);

} // namespace Code::Limits
