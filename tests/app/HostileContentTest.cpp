// Content files no designer would write but a broken tool might: the loader refuses them
// with one message naming the file, instead of running off the end of the stack.
#include "platform/content/Content.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string nestedChildren(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += R"({"children": [)";
    s += "{}";
    for (int i = 0; i < depth; ++i)
        s += "]}";
    return s;
}

} // namespace

TEST(HostileContent, ObjectsNestedHundredsOfThousandsDeepAreOneClearError) {
    auto root = lxtest::makeTempDir("hostile-content");
    fs::create_directories(root / "templates");
    fs::create_directories(root / "scenes");
    std::ofstream(root / "templates/Deep.json") << nestedChildren(200000);
    std::ofstream(root / "scenes/Main.json") << R"({"objects": [)" + nestedChildren(200000) + "]}";
    std::ofstream(root / "templates/Fine.json") << nestedChildren(100);
    {
        lxtest::TestWorld tw(root);
        EXPECT_NO_THROW(lx::Content::get().loadPrefab("templates/Fine"));
        try {
            lx::Content::get().loadPrefab("templates/Deep");
            ADD_FAILURE() << "a 200000-deep template loaded";
        } catch (const lx::ContentError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("templates/Deep.json: children[0]", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find("nest"), std::string::npos) << e.what();
        }
        try {
            tw.boot();
            ADD_FAILURE() << "a 200000-deep scene loaded";
        } catch (const lx::ContentError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("scenes/Main.json: ", 0), 0u) << e.what();
        }
        EXPECT_EQ(tw.scene().objectCount(), 0u);
    }
    lx::Content::get().setRoot(LEXIRUN_CONTENT_DIR);
    fs::remove_all(root);
}

TEST(HostileContent, NumbersBeyondTheRangeOfAFloatAreRefusedNotTurnedIntoInfinity) {
    lxtest::TestWorld tw;
    const char* nodes[] = {
        R"({"name": "A", "position": [1e39, 0, 0]})",
        R"({"name": "A", "components": [{"type": "MeshRenderer", "color": [1, -1e300, 0]}]})",
    };
    for (const char* n : nodes) {
        try {
            lx::Content::get().prefabFromJson(lx::Json::parse(n), "templates/Huge");
            ADD_FAILURE() << "accepted " << n;
        } catch (const lx::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos) << e.what();
        }
    }
}
