#include "platform/text/Unicode.h"
#include "tests/platform/TextCases.h"

#include <gtest/gtest.h>

#ifdef LEXIRUN_HAVE_ICU
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#endif

#include <string>

namespace {

#ifdef LEXIRUN_HAVE_ICU
// The system library's answer, to hold the game's own tables to.
std::string icuUpper(std::string_view utf8, const icu::Locale& locale) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())))
        .toUpper(locale)
        .toUTF8String(out);
    return out;
}

std::string hex(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
    return buf;
}

// The player's language settings as Turkish, where the default upper case of i is İ.
struct TurkishSettings {
    icu::Locale saved = icu::Locale::getDefault();
    TurkishSettings() {
        UErrorCode err = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("tr", "TR"), err);
    }
    ~TurkishSettings() {
        UErrorCode err = U_ZERO_ERROR;
        icu::Locale::setDefault(saved, err);
    }
};
#endif

} // namespace

// The table the web build runs too: upper case by the neutral rules and in Turkish, and letters.
TEST(Text, TheSharedTableOfUpperCaseAndLetters) {
    for (const textcases::Case& c : textcases::kCases) {
        const std::string in(c.in);
        EXPECT_EQ(lx::text::toUpper(in), c.upper) << in;
        EXPECT_EQ(lx::text::toUpper(in, "tr"), c.turkish) << in;
        EXPECT_EQ(lx::text::toUpper(in, "az-Latn"), c.turkish) << in;
        EXPECT_EQ(lx::text::allLetters(in), c.letters) << in;
#ifdef LEXIRUN_HAVE_ICU
        EXPECT_EQ(icuUpper(in, icu::Locale::getRoot()), c.upper) << in << " (the table itself)";
        EXPECT_EQ(icuUpper(in, icu::Locale("tr")), c.turkish) << in << " (the table itself)";
#endif
    }
}

#ifdef LEXIRUN_HAVE_ICU
// Every code point, by the game's tables and by the system library: the same capital (one or
// more characters), in Turkish and elsewhere, and the same letters. The scripts the levels use most
// (Latin-1 Supplement, Latin Extended-A, Greek, Cyrillic) lie inside, with every other script.
TEST(Text, OwnTablesAgreeWithTheUnicodeLibraryOnEveryCodePoint) {
    int wrong = 0;
    for (char32_t cp = 1; cp <= 0x10FFFF && wrong < 20; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        std::string one;
        lx::text::append(one, cp);
        const std::string up = lx::text::toUpper(one);
        if (up != icuUpper(one, icu::Locale::getRoot())) ++wrong, ADD_FAILURE() << hex(cp) << " upper";
        if (lx::text::toUpper(one, "tr") != icuUpper(one, icu::Locale("tr")))
            ++wrong, ADD_FAILURE() << hex(cp) << " upper in Turkish";
        if (lx::text::isLetter(cp) != bool(u_isalpha(static_cast<UChar32>(cp))))
            ++wrong, ADD_FAILURE() << hex(cp) << " letter";
        const char32_t simple = lx::text::upperOf(cp);
        if (lx::text::codePointCount(up) == 1 && simple != lx::text::toCodePoints(up)[0])
            ++wrong, ADD_FAILURE() << hex(cp) << " single upper";
    }
}

// A level's answer and the feedback tags are upper-cased alike for every player: under Turkish
// settings "fish" is still FISH, so the check and the game agree on the slots.
TEST(Text, UpperCaseFollowsNoPlayersLocale) {
    TurkishSettings turkish;
    EXPECT_EQ(lx::text::toUpper("fish"), "FISH");
    EXPECT_EQ(lx::text::toUpper("fish", "en"), "FISH");
    EXPECT_EQ(lx::text::toUpper("fish", "tr"), "F\u0130SH");
}
#endif

// Bad bytes, overlong forms, surrogates written in UTF-8 and cut-off sequences each read as U+FFFD
// one byte at a time, so no letter has two spellings and nothing is skipped; good text goes round.
TEST(Text, DecodingRefusesMalformedBytesOneAtATime) {
    struct Case {
        std::string_view in;
        std::u32string out;
    };
    const Case cases[] = {
        {"A\xC3\x89\xE2\x96\xA1\xF0\x9F\x90\x9F", U"A\u00C9\u25A1\U0001F41F"},
        {"\xC0\x80", U"\uFFFD\uFFFD"},                     // overlong NUL
        {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},           // overlong slash
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},           // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"\xE2\x96", U"\uFFFD\uFFFD"},                     // cut off
        {"\xC3"
         "A",
         U"\uFFFDA"}, // a lead byte without its follower
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lx::text::toCodePoints(c.in), c.out) << c.in;
        EXPECT_EQ(lx::text::codePointCount(c.in), c.out.size()) << c.in;
    }
    const std::string good = "A\xC3\x89\xF0\x9F\x90\x9F";
    EXPECT_EQ(lx::text::toUtf8(lx::text::toCodePoints(good)), good);
    EXPECT_EQ(lx::text::fromUnits(lx::text::toUnits(good)), good);
    EXPECT_EQ(lx::text::unitLength(good), 4u); // the fish is two units
    EXPECT_EQ(lx::text::unitAt(good, 1), "\xC3\x89");
    EXPECT_EQ(lx::text::fromUnits(u"\xD800"
                                  "A"),
              "\xEF\xBF\xBD"
              "A"); // a lone surrogate
}

// A language tag in any letter case, with or without its region or script, names its language.
TEST(Text, TurkishAndAzeriTagsDotTheCapitalI) {
    EXPECT_EQ(lx::text::dotsCapitalI("TR"), true);
    EXPECT_EQ(lx::text::dotsCapitalI("az_Cyrl"), true);
    EXPECT_EQ(lx::text::dotsCapitalI("tri"), false);
    EXPECT_EQ(lx::text::dotsCapitalI(""), false);
}
