// The interface's words come from the strings table, so a language pack is content only.
#include "flow/InterfaceText.h"
#include "platform/content/Content.h"
#include "presentation/EndGameUI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A content root under TMPDIR holding only a strings table with this text (nothing when empty).
struct ScratchStrings {
    // Each a root of its own: the game reads a root's table once.
    static inline int made = 0;
    fs::path root;
    explicit ScratchStrings(const std::string& json) {
        const char* tmp = std::getenv("TMPDIR");
        root =
            fs::path(tmp && *tmp ? tmp : "/tmp") /
            ("lexirun-strings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + std::to_string(++made));
        // Clears what an earlier run with the same seed may have left, so that the case without a
        // table really finds none.
        fs::remove_all(root);
        fs::create_directories(root / "data");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the root is switched to it.
        if (!json.empty()) std::ofstream(root / "data" / "Strings.json") << json;
        lx::Content::get().setRoot(root);
    }
    ~ScratchStrings() {
        // The real root is restored before the folder goes, and the error code keeps a failed
        // removal from throwing out of the destructor.
        lx::Content::get().setRoot(LEXIRUN_CONTENT_DIR);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

std::string errorOf(std::string_view key) {
    try {
        Code::InterfaceText(key);
    } catch (const lx::ContentError& e) {
        return e.what();
    }
    // Returned as ordinary text, so a missing exception shows up in the failed search's message.
    return "no error";
}

} // namespace

TEST(InterfaceText, ALanguagePackChangesTheWordsWithoutCode) {
    ScratchStrings pack(R"({"end.finishedFirst": "{name} GAGNE",
        "end.rivalFinishedFirst": "<color=#{hex}>{colour}</color> GAGNE", "colour.red": "ROUGE"})");
    // With no colour given, the name itself is used, in upper case.
    EXPECT_EQ(Code::EndGameUI::FinisherLine("enemy", std::nullopt), "ENEMY GAGNE");
    // A colour replaces the name by its word from the table. The hex digits are each channel times
    // 255, rounded: 234.6 gives EB, 63.75 gives 40 and 51 gives 33.
    EXPECT_EQ(Code::EndGameUI::FinisherLine("enemy", lx::Color{0.92f, 0.25f, 0.2f, 1}),
              "<color=#EB4033>ROUGE</color> GAGNE");
}

TEST(InterfaceText, FieldsAreFilledWhereverTheyStand) {
    ScratchStrings pack(R"({"t": "{a}-{b}-{a} {c}", "n": 3})");
    // Inserted values are not searched again, so the {a} inside a's own value stays. An empty
    // value leaves nothing between the dashes, and {c}, which has no value, is kept as written.
    EXPECT_EQ(Code::InterfaceText("t", {{"a", "{a}x"}, {"b", ""}}), "{a}x--{a}x {c}");
}

TEST(InterfaceText, AMissingTextOrTableIsAnErrorNamingTheFileAndKey) {
    {
        ScratchStrings pack(R"({"n": 3})");
        EXPECT_NE(errorOf("menu.level").find("data/Strings.json: menu.level: missing"), std::string::npos)
            << errorOf("menu.level");
        EXPECT_NE(errorOf("n").find("data/Strings.json: n: expected text, found"), std::string::npos)
            << errorOf("n");
    }
    {
        ScratchStrings none("");
        EXPECT_NE(errorOf("menu.level").find("data/Strings.json: file not found"), std::string::npos)
            << errorOf("menu.level");
    }
    {
        // This is valid JSON, but a list at the top level has no keys to look up.
        ScratchStrings list("[1]");
        EXPECT_NE(errorOf("menu.level").find("data/Strings.json: expected an object"), std::string::npos)
            << errorOf("menu.level");
    }
}
