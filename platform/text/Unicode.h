#pragma once
// The game's one reading of text: UTF-8 decoding and encoding, the 16-bit units a word is counted
// in, upper case and letter classes. The case and letter tables are the game's own, so the native
// game, the level check and the web page (which has no Unicode library) map a text alike.
#include <cstddef>
#include <string>
#include <string_view>

namespace lx::text {

/// The code point at s[i], advancing i past it; malformed bytes give U+FFFD and advance one byte.
char32_t next(std::string_view s, size_t& i);
/// Appends a code point as UTF-8 (a surrogate or a value past U+10FFFF as U+FFFD).
void append(std::string& out, char32_t cp);
/// UTF-8 to code points and back.
std::u32string toCodePoints(std::string_view utf8);
std::string toUtf8(std::u32string_view cps);
/// Code points of a UTF-8 text (each malformed byte counts as one).
size_t codePointCount(std::string_view utf8);

/// UTF-8 to 16-bit units; malformed bytes become U+FFFD.
std::u16string toUnits(std::string_view utf8);
/// 16-bit units to UTF-8; a lone surrogate becomes U+FFFD.
std::string fromUnits(std::u16string_view units);
/// Number of 16-bit units of a UTF-8 text.
size_t unitLength(std::string_view utf8);
/// The k-th 16-bit unit as a one-unit text (empty past the end).
std::string unitAt(std::string_view utf8, size_t k);

/// Whether `language` (a tag such as "en", "tr" or "az-Latn") upper-cases i to İ.
bool dotsCapitalI(std::string_view language);
/// Upper case by the rules of `language` (empty: the language-neutral rules), never by the player's
/// settings. Only Turkish and Azeri differ: there i is İ. ß becomes SS, as other letters whose
/// capital is more than one character.
std::string toUpper(std::string_view utf8, std::string_view language = {});
/// Upper case of one code point when it is one code point (ß, whose capital is two, stays ß).
char32_t upperOf(char32_t cp, std::string_view language = {});
/// Whether a code point is a letter (alphabetic: letters and the marks that spell like letters).
bool isLetter(char32_t cp);
/// Whether every character of the text is a letter (no blanks, digits, punctuation, symbols or
/// malformed bytes); true for an empty text.
bool allLetters(std::string_view utf8);
/// The text in composed form, so an accented letter is one unit where Unicode allows (natively;
/// the web build, which has no Unicode library, gives the text as it is).
std::string composed(std::string_view utf8);

} // namespace lx::text
