/*
 * Decodes UTF-8 one code point at a time and builds the counting, conversion, case and letter
 * functions on that one decoder, so they agree on what a malformed byte is. Encoding likewise goes
 * through append. Case and letter lookups are binary searches in constant tables, which must stay
 * sorted. Composition uses ICU when it is built in and otherwise returns the text unchanged.
 */
#include "platform/text/Unicode.h"

#ifdef LEXIRUN_HAVE_ICU
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>

namespace lx::text {

namespace {

struct Run {
    char32_t first, last;
};
// A run of code points whose capital lies `delta` away. With first 0x101, step 2 and delta -1,
// 0x103 maps to 0x102, while 0x102 sits at an odd distance and stays.
struct Upper {
    char32_t first, last;
    std::int32_t delta;
    // 1: every code point of the run; 2: every other one from `first` (upper and lower alternate).
    std::int32_t step;
};
// A letter whose capital is several code points; unused slots hold 0, which toUpper skips.
struct Expand {
    char32_t cp;
    std::array<char32_t, 3> upper;
};

#include "platform/text/TextTables.inc"

constexpr char32_t kReplacement = 0xFFFD;

bool isSurrogate(char32_t cp) {
    return cp >= 0xD800 && cp <= 0xDFFF;
}

// The last entry of a table sorted by `first` that starts at or before cp, or nullptr.
template <class T, size_t N> const T* startingBefore(const T (&table)[N], char32_t cp) {
    const T* end = table + N;
    const T* it = std::upper_bound(table, end, cp, [](char32_t c, const T& e) { return c < e.first; });
    // upper_bound finds the first entry starting after cp, so the candidate is the one before it.
    // Callers must still check its `last`, since cp may fall in a gap.
    return it == table ? nullptr : it - 1;
}

const Expand* expansionOf(char32_t cp) {
    const Expand* end = kExpand + std::size(kExpand);
    const Expand* it =
        std::lower_bound(kExpand, end, cp, [](const Expand& e, char32_t c) { return e.cp < c; });
    return it != end && it->cp == cp ? it : nullptr;
}

} // namespace

// Needs i < s.size(). The top bits of the first byte give the length, and each later byte adds six
// bits: C3 A9 has length 2 and gives (3 << 6) | 0x29 = 0xE9.
char32_t next(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    const size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // Length 0 means a stray continuation byte or an impossible lead; the second test catches a
    // sequence cut off by the end of the text.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return kReplacement;
    }
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c >> 6) != 2) {
            // Only the lead is skipped, because the offending byte may start a good character: C3
            // 41 gives U+FFFD, then A.
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms would let one letter be written several ways: refused like other bad bytes.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 would decode to 0, below the 0x80 that two bytes must reach, so it is refused.
    if (cp < kLeast[len] || cp > 0x10FFFF || isSurrogate(cp)) {
        ++i;
        return kReplacement;
    }
    i += len;
    return cp;
}

void append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || isSurrogate(cp)) cp = kReplacement;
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

std::u32string toCodePoints(std::string_view utf8) {
    std::u32string out;
    // Every code point takes at least one byte, so this is enough room without regrowth.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
        out += next(utf8, i);
    return out;
}

std::string toUtf8(std::u32string_view cps) {
    std::string out;
    out.reserve(cps.size());
    for (char32_t cp : cps)
        append(out, cp);
    return out;
}

size_t codePointCount(std::string_view utf8) {
    size_t n = 0;
    for (size_t i = 0; i < utf8.size(); ++n)
        next(utf8, i);
    return n;
}

std::u16string toUnits(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = next(utf8, i);
        // Past 0xFFFF a code point needs a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
        // upper bits give D83D and lower ten bits DE00.
        if (cp >= 0x10000) {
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
        // The bound is tested before the next unit is read. An unpaired surrogate falls through to
        // append, which replaces it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        }
        append(out, c);
    }
    return out;
}

size_t unitLength(std::string_view utf8) {
    size_t n = 0;
    for (size_t i = 0; i < utf8.size();)
        n += next(utf8, i) >= 0x10000 ? 2 : 1;
    return n;
}

// k counts units, not characters, so half of a surrogate pair comes back as U+FFFD.
std::string unitAt(std::string_view utf8, size_t k) {
    std::u16string u = toUnits(utf8);
    if (k >= u.size()) return {};
    return fromUnits(std::u16string_view(&u[k], 1));
}

bool dotsCapitalI(std::string_view language) {
    // The primary subtag, in any letter case: "tr", "TR-cy", "az_Latn".
    std::string_view primary = language.substr(0, language.find_first_of("-_"));
    auto is = [&](std::string_view code) {
        // Setting bit 0x20 lowers an ASCII letter (T, 0x54, becomes t, 0x74). Only the tag is
        // lowered, so `code` must be given in lower case.
        return primary.size() == code.size() && std::equal(primary.begin(), primary.end(), code.begin(),
                                                           [](char a, char b) { return (a | 0x20) == b; });
    };
    return is("tr") || is("az");
}

char32_t upperOf(char32_t cp, std::string_view language) {
    if (cp == U'i' && dotsCapitalI(language)) return U'\u0130';
    const Upper* m = startingBefore(kUpper, cp);
    // startingBefore guarantees first <= cp, so the unsigned subtraction cannot wrap. The
    // remainder leaves out the capitals in an alternating run.
    if (!m || cp > m->last || (cp - m->first) % static_cast<char32_t>(m->step) != 0) return cp;
    // Signed arithmetic, since delta may be negative.
    return static_cast<char32_t>(static_cast<std::int32_t>(cp) + m->delta);
}

std::string toUpper(std::string_view utf8, std::string_view language) {
    std::string out;
    out.reserve(utf8.size());
    const bool turkic = dotsCapitalI(language);
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = next(utf8, i);
        if (cp == U'i' && turkic) {
            append(out, U'\u0130');
        } else if (const Expand* e = expansionOf(cp)) {
            for (char32_t u : e->upper)
                if (u) append(out, u);
        } else {
            // No language is passed: the dotted i was handled above, with the tag examined once
            // before the loop.
            append(out, upperOf(cp));
        }
    }
    return out;
}

bool isLetter(char32_t cp) {
    const Run* r = startingBefore(kLetters, cp);
    return r && cp <= r->last;
}

bool allLetters(std::string_view utf8) {
    // Bad bytes decode to U+FFFD, which is no letter.
    for (size_t i = 0; i < utf8.size();)
        if (!isLetter(next(utf8, i))) return false;
    return true;
}

std::string composed(std::string_view utf8) {
#ifdef LEXIRUN_HAVE_ICU
    UErrorCode err = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(err);
    if (U_FAILURE(err)) return std::string(utf8);
    icu::UnicodeString s =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // For example, e followed by U+0301 becomes the single unit U+00E9. If ICU fails, the input is
    // returned as it came.
    icu::UnicodeString n = nfc->normalize(s, err);
    if (U_FAILURE(err)) return std::string(utf8);
    std::string out;
    n.toUTF8String(out);
    return out;
#else
    return std::string(utf8);
#endif
}

} // namespace lx::text
