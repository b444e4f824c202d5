// Content files no designer would write but a broken tool might: the loader refuses them
// with one message naming the file, instead of running off the end of the stack.
#include "platform/content/Content.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Feeds the content loader deep nesting, huge numbers, devices posing as files, lying picture
// headers and templates that multiply, and expects a ContentError with a telling message for each
// bad input. Small generators build the inputs, such as this one, where a depth of 2 gives
// {"children": [{"children": [{}]}]}. The first two tests bring their own TestWorld, while the
// others share a fixture that points the one Content instance at a temporary directory. Whoever
// moves that root must put the shipped content back before the next test. Many limits are tried
// from both sides, so a stricter loader fails here as well as a laxer one.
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
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the loader opens it.
    std::ofstream(root / "templates/Deep.json") << nestedChildren(200000);
    std::ofstream(root / "scenes/Main.json") << R"({"objects": [)" + nestedChildren(200000) + "]}";
    std::ofstream(root / "templates/Fine.json") << nestedChildren(100);
    {
        // The inner block destroys this world before the content root is changed and its directory
        // removed.
        lxtest::TestWorld tw(root);
        // A depth of 100 must still load, so the guard cannot simply refuse nested children.
        EXPECT_NO_THROW(lx::Content::get().loadPrefab("templates/Fine"));
        try {
            lx::Content::get().loadPrefab("templates/Deep");
            ADD_FAILURE() << "a 200000-deep template loaded";
        } catch (const lx::ContentError& e) {
            // A search with rfind from position 0 can match only at the start, so this reads as
            // "begins with". The message must lead with the file and the first step into the tree.
            EXPECT_EQ(std::string(e.what()).rfind("templates/Deep.json: children[0]", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find("nest"), std::string::npos) << e.what();
        }
        try {
            tw.boot();
            ADD_FAILURE() << "a 200000-deep scene loaded";
        } catch (const lx::ContentError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("scenes/Main.json: ", 0), 0u) << e.what();
        }
        // A refused boot must leave no half-built objects behind in the scene.
        EXPECT_EQ(tw.scene().objectCount(), 0u);
    }
    // The Content instance outlives this test, and later tests in the process would otherwise look
    // for files in a directory that is gone.
    lx::Content::get().setRoot(LEXIRUN_CONTENT_DIR);
    fs::remove_all(root);
}

TEST(HostileContent, NumbersBeyondTheRangeOfAFloatAreRefusedNotTurnedIntoInfinity) {
    lxtest::TestWorld tw;
    // The largest float is about 3.4e38. Both 1e39 and -1e300 are ordinary finite doubles, so the
    // trouble appears only when they are narrowed to a float, once on each side of zero.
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

namespace {

// Gives each test an empty content root of its own, filled through write() and probed through
// refusal().
struct HostileRoot : ::testing::Test {
    fs::path root = lxtest::makeTempDir("hostile-files");
    HostileRoot() { lx::Content::get().setRoot(root); }
    ~HostileRoot() override {
        // The root is moved back before the directory is removed, so Content does not keep
        // pointing at a deleted path.
        lx::Content::get().setRoot(LEXIRUN_CONTENT_DIR);
        fs::remove_all(root);
    }
    // Names are relative to the root and may contain folders, which are made on the way. An
    // existing file is replaced, which lets one test reuse a name for several cases.
    void write(const std::string& name, const std::string& text) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << text;
    }
    /// The message of loading the template, or "" when it loads.
    static std::string refusal(const std::string& path) {
        // Only ContentError counts as a refusal. Another exception type passes through and fails
        // the test, so a stray error cannot pass for a clear message.
        try {
            lx::Content::get().loadPrefab(path);
        } catch (const lx::ContentError& e) {
            return e.what();
        }
        return "";
    }
};

// Builds the first 33 bytes of a PNG: the signature and a complete IHDR chunk with the given size,
// with no pixel data after it.
std::string pngHeader(unsigned w, unsigned h) {
    std::string s = "\x89PNG\r\n\x1a\n";
    // PNG numbers are big-endian, so the highest byte goes first: 4097 is 0x1001 and becomes 00 00
    // 10 01.
    auto be = [&](unsigned v) {
        for (int k = 3; k >= 0; --k)
            s += static_cast<char>((v >> (8 * k)) & 0xff);
    };
    be(13);
    s += "IHDR";
    be(w);
    be(h);
    // The length is given explicitly because three of these five bytes are zero, and a plain C
    // string would end at the first of them.
    s += std::string("\x08\x06\0\0\0", 5);
    be(0); // the checksum is never looked at: the size alone refuses it
    return s;
}

} // namespace

TEST_F(HostileRoot, SpecialOversizeAndLyingFilesAreRefusedWithoutBeingRead) {
    fs::create_directories(root / "templates");
    // Nobody writes to this pipe, so a loader that opened it for plain reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo((root / "templates/Fifo.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root / "templates/Zero.json");
    { std::ofstream(root / "templates/Huge.json").flush(); }
    // Extends the file to 9 MiB without writing data, which is enough to pass the 4 MiB limit by
    // its reported size.
    ASSERT_EQ(::truncate((root / "templates/Huge.json").c_str(), 9L << 20), 0);
    ASSERT_EQ(::mkfifo((root / "fifo.png").c_str(), 0600), 0);
    fs::create_symlink("/dev/urandom", root / "random.png");
    write("liar.png", pngHeader(60000, 60000));
    write("wide.png", pngHeader(4097, 1));
    write("empty.png", pngHeader(0, 16));
    write("fine.png", pngHeader(4096, 4096));
    // Swaps the first six bytes of the signature and keeps the rest, so the kind of file must be
    // told from its content and not from the .png name.
    write("gif.png", "GIF89a" + pngHeader(1, 1).substr(6));
    struct Case {
        std::string picture;
        const char* says; // "" when it loads
    } pictures[] = {
        {"fifo.png", "not a regular file"},
        {"random.png", "not a regular file"},
        {"liar.png", "60000 x 60000"},
        {"wide.png", "4097 x 1"},
        {"empty.png", "0 x 16"},
        {"gif.png", "not a PNG"},
        {"fine.png", ""},
    };
    for (const Case& c : pictures) {
        SCOPED_TRACE(c.picture);
        write("templates/Pic.json",
              R"({"components": [{"type": "Image", "picture": ")" + c.picture + R"("}]})");
        // Every case rewrites the same template name, so Content is reset to keep an earlier case
        // from answering for this one.
        lx::Content::get().reset();
        std::string msg = refusal("templates/Pic");
        if (!*c.says) {
            EXPECT_EQ(msg, "");
            continue;
        }
        // The message belongs to the template that uses the picture and gives the component's
        // index, type and field, so the author knows which reference to mend.
        EXPECT_EQ(msg.rfind("templates/Pic.json: components[0](Image).picture: ", 0), 0u) << msg;
        EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
    }
    const std::pair<const char*, const char*> files[] = {
        {"templates/Fifo", "templates/Fifo.json: is not a regular file"},
        {"templates/Zero", "templates/Zero.json: is not a regular file"},
        {"templates/Huge", "templates/Huge.json: file is larger than the limit of 4 MiB"},
    };
    // The second call to refusal() is part of the failure text and runs only when the comparison
    // fails.
    for (auto [name, says] : files)
        EXPECT_EQ(refusal(name).rfind(says, 0), 0u) << refusal(name);
}

TEST_F(HostileRoot, SizesPastTheirLimitsNameTheFieldAndTheLimitsThemselvesLoad) {
    // Wraps the fields in a component of a child, so the expected paths also prove that the
    // child's index is reported.
    auto field = [](const std::string& fields) {
        return R"({"children": [{"name": "Field", "components": [{"type": "AlphabetController", )" + fields +
               "}]}]}";
    };
    // Makes a JSON list of n equal letters; letters(2) is ["A", "A"].
    auto letters = [](size_t n) {
        std::string s = "[";
        for (size_t i = 0; i < n; ++i)
            s += i ? ", \"A\"" : "\"A\"";
        return s + "]";
    };
    auto text = [](size_t n) { return "\"" + std::string(n, 'a') + "\""; };
    // The size cases show two separate limits. 64 by 32 loads with 2048 cells and 65 by 1 fails on
    // its side, but 46 by 46 fails with both sides under 64, because its product is 2116.
    struct Case {
        std::string doc;
        const char* field; // "" when it loads
    } cases[] = {
        {field(R"("size": [64, 32])"), ""},
        {field(R"("size": [65, 1])"), "children[0].components[0](AlphabetController).size"},
        {field(R"("size": [1, 2147483647])"), "children[0].components[0](AlphabetController).size"},
        {field(R"("size": [46, 46])"), "children[0].components[0](AlphabetController).size"},
        {field(R"("targetAlphabet": )" + letters(4096)), ""},
        {field(R"("targetAlphabet": )" + letters(4097)), "(AlphabetController).targetAlphabet"},
        {field(R"("alphabet": )" + letters(4097)), "(AlphabetController).alphabet"},
        {field(R"("targetWord": )" + text(32)), ""},
        {field(R"("targetWord": )" + text(33)), "(AlphabetController).targetWord"},
        {R"({"components": [{"type": "Level", "question": )" + text(1000) + "}]}", ""},
        {R"({"components": [{"type": "Level", "question": )" + text(1001) + "}]}",
         "components[0](Level).question"},
        {R"({"components": [{"type": "Level", "targetWord": )" + text(33) + "}]}", "(Level).targetWord"},
        {R"({"components": [{"type": "WordArea", "targetWord": )" + text(33) + "}]}",
         "(WordArea).targetWord"},
        {R"({"components": [{"type": "Text", "text": )" + text(4096) + "}]}", ""},
        {R"({"components": [{"type": "Text", "text": )" + text(4097) + "}]}", "components[0](Text).text"},
        {R"({"components": [{"type": "TextMesh", "text": )" + text(5000) + "}]}",
         "components[0](TextMesh).text"},
        {R"({"components": [{"type": "Image", "picture": "emoji:)" + std::string(65, 'x') + "\"}]}",
         "components[0](Image).picture"},
    };
    for (const Case& c : cases) {
        // Some documents hold thousands of characters, so the trace shows only their beginning.
        SCOPED_TRACE(c.doc.substr(0, 120));
        std::string msg;
        try {
            lx::Content::get().prefabFromJson(lx::Json::parse(c.doc), "templates/Sized");
        } catch (const lx::ContentError& e) {
            msg = e.what();
        }
        if (!*c.field) {
            EXPECT_EQ(msg, "");
            continue;
        }
        EXPECT_EQ(msg.rfind("templates/Sized.json: ", 0), 0u) << msg;
        EXPECT_NE(msg.find(c.field), std::string::npos) << msg;
        EXPECT_NE(msg.find("limit"), std::string::npos) << msg;
    }
}

TEST_F(HostileRoot, ATemplateBombStopsAtTheObjectLimitAndNamesTheTemplateAtFault) {
    // B15 is one object, and each template before it places the next one twice: B(k) builds
    // 2^(16-k) - 1 objects, so B2 (16383) is within the limit and B1 (32767) is not.
    for (int i = 0; i < 16; ++i) {
        // B15 computes a name too, B16, but writes an empty object instead of using it, which ends
        // the chain.
        std::string next = "templates/bomb/B" + std::to_string(i + 1);
        write("templates/bomb/B" + std::to_string(i) + ".json",
              i == 15
                  ? "{}"
                  : R"({"children": [{"template": ")" + next + R"("}, {"template": ")" + next + R"("}]})");
    }
    EXPECT_EQ(refusal("templates/bomb/B2"), "");
    std::string msg = refusal("templates/bomb/B0");
    // B0 fails because its first child cannot be built, so its message wraps the one from B1,
    // where the limit was passed.
    EXPECT_EQ(msg.rfind("templates/bomb/B0.json: children[0].template: broken reference: ", 0), 0u) << msg;
    EXPECT_NE(msg.find("templates/bomb/B1.json: builds more than 20000 objects"), std::string::npos) << msg;
    // Placed side by side in one file, templates within the limit add up past it too.
    write(
        "templates/Wide.json", R"({"children": [)" + [] {
            std::string kids;
            for (int i = 0; i < 3; ++i)
                kids += std::string(i ? ", " : "") + R"({"template": "templates/bomb/B2"})";
            return kids;
        }() + "]}");
    // The file's own object and three copies of B2 make 1 + 3 * 16383 = 49150 objects, although B2
    // alone loads.
    EXPECT_NE(refusal("templates/Wide").find("templates/Wide.json: builds more than"), std::string::npos);
}
