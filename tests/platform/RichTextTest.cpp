/*
 * Checks three rich text helpers: tagAt measures the tag at a given position, strip removes the
 * tags and gives one colour per remaining character, and parseHexColor reads a colour.
 */
#include "platform/core/RichText.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

TEST(RichText, KnowsOnlyTheTagsTextDrawingHonours) {
    struct Case {
        const char* text;
        size_t length;
    } cases[] = {
        {"<b>", 3},
        {"</b>", 4},
        {"<i>x", 3},
        {"</i>", 4},
        {"<size=40>", 9},
        {"</size>", 7},
        {"<color=#ff0000>", 15},
        {"</color>", 8},
        {"<size=>", 7},
        // Plain text: unknown words, other cases, a closing form with a value, no end.
        {"<u>", 0},
        {"<B>", 0},
        {"<size>", 0},
        {"<color>", 0},
        {"</size=3>", 0},
        {"<b", 0},
        {"< b>", 0},
        {"<>", 0},
        {"x<b>", 0},
    };
    // A length of 0 means plain text at that position; a tag further on, as in "x<b>", does not
    // count.
    for (auto& c : cases)
        EXPECT_EQ(richtext::tagAt(std::string_view(c.text), 0).length, c.length) << c.text;
}

TEST(RichText, ColourTagsNestAndABadColourKeepsTheOneAroundIt) {
    std::vector<Vec4> colors;
    // The bad colour still opens a level that its own closing tag ends, so both d and e are red.
    // In 00ff0080 the last two digits are the alpha, 128 of 255.
    std::u32string text = U"a<color=#ff0000>b<color=00ff0080>c</color><color=#zz0000>d</color>e</color>f";
    EXPECT_EQ(richtext::strip(text, &colors), U"abcdef");
    const Vec4 white(1), red(1, 0, 0, 1), green(0, 1, 0, 128.0f / 255.0f);
    std::vector<Vec4> want = {white, red, green, red, red, white};
    ASSERT_EQ(colors.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(colors[i], want[i]) << i;
}

TEST(RichText, HexColoursTakeSixOrEightDigits) {
    Color c(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(richtext::parseHexColor(std::string_view("FF8000"), c));
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 128.0f / 255.0f);
    // Six digits set the alpha to 1 instead of keeping the old 0.5.
    EXPECT_EQ(c.a, 1.0f);
    for (const char* bad : {"", "ff80", "ff800", "ff80000", "gg0000", "ff 000"}) {
        Color keep(0.25f, 0.25f, 0.25f, 0.25f);
        EXPECT_FALSE(richtext::parseHexColor(std::string_view(bad), keep)) << bad;
        EXPECT_EQ(keep.r, 0.25f) << bad;
    }
}

} // namespace
