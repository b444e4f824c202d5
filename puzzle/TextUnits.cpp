/*
 * Converts text between UTF-8 and 16-bit units, and upper-cases, composes and tests it for
 * letters. Decoding goes one code point at a time, with U+FFFD standing for input that cannot be
 * read, so the conversions do not stop on bad bytes. Case, composition and the letter test use ICU
 * when it is built in and simpler rules otherwise, so results for non-ASCII text depend on the
 * build.
 */
#include "puzzle/TextUnits.h"

#ifdef LEXIRUN_HAVE_ICU
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#endif

#include <cctype>

namespace Code::Text {

namespace {

// Decodes one code point; returns U+FFFD for malformed input and advances at least one byte.
char32_t decode(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation
    // byte gives 0.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        // Skips only the lead byte, so the byte that broke the sequence is decoded afresh: C3 41
        // gives U+FFFD, then "A".
        if ((c >> 6) != 2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += len;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::u16string toUnits(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = decode(utf8, i);
        if (cp >= 0x10000) {
            // Past 0xFFFF a code point takes two units: U+1F600 less 0x10000 is 0xF600, which
            // splits into D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string fromUnits(std::u16string_view u) {
    std::string out;
    out.reserve(u.size());
    for (size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        // A high surrogate joins only with a low one right after it; either half alone becomes
        // U+FFFD, since UTF-8 cannot hold surrogates.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        encode(c, out);
    }
    return out;
}

size_t unitLength(std::string_view utf8) {
    return toUnits(utf8).size();
}

std::string unitAt(std::string_view utf8, size_t k) {
    std::u16string u = toUnits(utf8);
    if (k >= u.size()) return {};
    // Half of a surrogate pair comes back as U+FFFD, because fromUnits sees it without its
    // partner.
    return fromUnits(std::u16string_view(&u[k], 1));
}

std::string toUpper(std::string_view utf8) {
#ifdef LEXIRUN_HAVE_ICU
    icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // The language-neutral rules, never the player's locale: under Turkish settings "fish" must
    // still be FISH, as the level's author wrote it and as the check and the web build see it.
    s.toUpper(icu::Locale::getRoot());
    std::string out;
    s.toUTF8String(out);
    return out;
#else
    std::string out(utf8);
    // Bytes of multi-byte letters lie outside a to z, so they pass through unchanged and the UTF-8
    // stays intact.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
#endif
}

std::string composed(std::string_view utf8) {
#ifdef LEXIRUN_HAVE_ICU
    UErrorCode err = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(err);
    if (U_FAILURE(err)) return std::string(utf8);
    icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // Joins a letter and its accent where one code point exists for both: "e" with U+0301 becomes
    // U+00E9, one unit instead of two.
    icu::UnicodeString n = nfc->normalize(s, err);
    if (U_FAILURE(err)) return std::string(utf8);
    std::string out;
    n.toUTF8String(out);
    return out;
#else
    return std::string(utf8);
#endif
}

bool allLetters(std::string_view utf8) {
    // Empty text passes, so callers must test for it themselves.
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = decode(utf8, i);
        if (cp == 0xFFFD) return false;
#ifdef LEXIRUN_HAVE_ICU
        if (!u_isalpha(static_cast<UChar32>(cp))) return false;
#else
        // Without ICU, non-ASCII code points count as letters; the range test also keeps isalpha's
        // argument within what it accepts.
        if (cp < 0x80 && !std::isalpha(static_cast<int>(cp))) return false;
#endif
    }
    return true;
}

} // namespace Code::Text
