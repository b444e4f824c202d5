#pragma once
// Words count 16-bit text units: a word's length and its k-th character are in units,
// so CAFÉ is four letters and every cube shows one unit.
#include <cstddef>
#include <string>
#include <string_view>

namespace Code::Text {

/// UTF-8 to 16-bit units; malformed bytes become U+FFFD.
std::u16string toUnits(std::string_view utf8);
/// 16-bit units to UTF-8; a lone surrogate becomes U+FFFD.
std::string fromUnits(std::u16string_view units);
/// Number of 16-bit units of a UTF-8 text.
size_t unitLength(std::string_view utf8);
/// The k-th 16-bit unit as a one-unit text (empty past the end).
std::string unitAt(std::string_view utf8, size_t k);
/// Upper case by the language-neutral rules, whatever the player's language settings.
std::string toUpper(std::string_view utf8);
/// The text in composed form, so an accented letter is one unit where Unicode allows.
std::string composed(std::string_view utf8);
/// Whether every character of the text is a letter (no blanks, digits, punctuation or symbols).
bool allLetters(std::string_view utf8);

} // namespace Code::Text
