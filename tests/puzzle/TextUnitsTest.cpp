#include "puzzle/TextUnits.h"
#include "flow/OrvixFeel.h"

#include <gtest/gtest.h>

#ifdef LEXIRUN_HAVE_ICU
#include <unicode/locid.h>
#endif

#include <string>

namespace {

// The player's language settings as Turkish, where the default upper case of i is İ.
struct TurkishSettings {
#ifdef LEXIRUN_HAVE_ICU
    icu::Locale saved = icu::Locale::getDefault();
    TurkishSettings() {
        UErrorCode err = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("tr", "TR"), err);
    }
    ~TurkishSettings() {
        UErrorCode err = U_ZERO_ERROR;
        icu::Locale::setDefault(saved, err);
    }
#endif
};

} // namespace

// A level's answer and the feedback tags are upper-cased alike for every player: under Turkish
// settings "fish" is still FISH, so the check and the game agree on the slots.
TEST(Text, UpperCaseFollowsNoPlayersLocale) {
    TurkishSettings turkish;
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"fish", "FISH"}, Case{"Kiwi", "KIWI"}, Case{"café", "CAFÉ"}}) {
        EXPECT_EQ(Code::Text::toUpper(c.in), c.out) << c.in;
        EXPECT_EQ(Code::ToUpperCulture(c.in), c.out) << c.in;
    }
}
