/*
 * Writes small JSON files into a temporary content root and checks what Content makes of them. The
 * component and asset types declared here name their fields in describe, and registration ties
 * each type to the "type" text in the files. A test writes its files, builds a TestWorld on that
 * root, then loads a template and instantiates it, or expects a ContentError with a telling
 * message. Content is shared by the whole process, so a test that rewrites a file resets it before
 * loading again, and the fixture puts the root back at the end.
 */
#include "tests/support/TestWorld.h"

#include "platform/content/Content.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/MaterialColor.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace lx;

namespace {

struct Tuning {
    float speed = 1;
    int count = 0;
    // The call on f can be chained, one pair of key and member per field. A key that is not listed
    // is refused as an unknown field, so a new member must be added here before files can set it.
    static void describe(Fields<Tuning>& f) { f("speed", &Tuning::speed)("count", &Tuning::count); }
};

class TestAsset : public DataAsset {
  public:
    std::string title;
    Tuning tuning;
    // Written in a file as the name of another asset: "B" stands for data/B.json.
    std::shared_ptr<TestAsset> other;
    static void describe(Fields<TestAsset>& f) {
        f("title", &TestAsset::title)("tuning", &TestAsset::tuning)("other", &TestAsset::other);
    }
};
LX_REGISTER_ASSET(TestAsset, "TestAsset")

class Holder : public Component {
  public:
    std::string label;
    std::vector<int> numbers;
    Ref<Transform> anchor;
    // Written as an object path, like anchor, but it resolves to the Holder on that object instead
    // of its Transform.
    Ref<Holder> peer;
    std::shared_ptr<TestAsset> data;
    static void describe(Fields<Holder>& f) {
        f("label", &Holder::label)("numbers", &Holder::numbers)("anchor", &Holder::anchor)(
            "peer", &Holder::peer)("data", &Holder::data);
    }
};
LX_REGISTER_COMPONENT(Holder, "Holder")

void write(const std::filesystem::path& p, const std::string& text) {
    // An ofstream does not create folders, so they are made first. The temporary stream below
    // closes at the end of its statement, so the text is on file before anything loads it.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

struct ContentFixture : ::testing::Test {
    std::filesystem::path root = lxtest::makeTempDir("content");
    // Runs after each test, even one that stopped at an ASSERT. The shared Content gets its usual
    // root back before the folder it was pointed at is deleted.
    ~ContentFixture() override {
        Content::get().setRoot(LEXIRUN_CONTENT_DIR);
        std::filesystem::remove_all(root);
    }
};

} // namespace

TEST_F(ContentFixture, TemplatesResolveReferencesAndSharedAssets) {
    write(root / "data/A.json",
          R"({"type": "TestAsset", "title": "a", "tuning": {"speed": 2.5}, "other": "B"})");
    write(root / "data/B.json", R"({"type": "TestAsset", "title": "b"})");
    write(root / "t/Tree.json", R"({"name": "Root", "components": [
        {"type": "Holder", "label": "top", "numbers": [1, 2], "anchor": "Arm/Hand", "peer": "Arm", "data": "A"}],
        "children": [{"name": "Arm", "position": [1, 0, 0], "components": [{"type": "Holder"}],
                      "children": [{"name": "Hand", "position": [0, 2, 0]}]}]})");
    lxtest::TestWorld tw(root);
    auto pref = Content::get().loadPrefab("t/Tree");
    GameObject* a = tw.scene().instantiate(*pref);
    // The second copy stands 5 further along z with no rotation (w comes first in Quat), so a
    // reference that wrongly led into the first copy would show in its position.
    GameObject* b = tw.scene().instantiate(*pref, {0, 0, 5}, Quat(1, 0, 0, 0));
    auto* h = a->getComponent<Holder>();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->numbers, (std::vector<int>{1, 2}));
    // Positions add up along the path: Root at 0, Arm at (1, 0, 0) and Hand at (0, 2, 0) give (1,
    // 2, 0). The copy moved by 5 gives (1, 2, 5) at the end of the test.
    EXPECT_EQ(h->anchor->position(), Vec3(1, 2, 0));
    EXPECT_EQ(h->peer.get(), a->transform().child(0)->gameObject().getComponent<Holder>());
    EXPECT_EQ(h->data, b->getComponent<Holder>()->data) << "one object per asset name";
    EXPECT_EQ(h->data->other, Content::get().loadAsset("B"));
    EXPECT_FLOAT_EQ(h->data->tuning.speed, 2.5f);
    EXPECT_EQ(b->getComponent<Holder>()->anchor->position(), Vec3(1, 2, 5));
}

TEST_F(ContentFixture, BrokenFilesNameTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"name": "R", "components": [{"type": "Holder", "label": 3}]})",
         "t/Bad.json: components[0](Holder).label: expected a text, found an integer"},
        {R"({"name": "R", "components": [{"type": "Holder", "colour": 3}]})",
         "t/Bad.json: components[0](Holder).colour: unknown field"},
        {R"({"name": "R", "components": [{"type": "Nope"}]})",
         "t/Bad.json: components[0]: unknown component type \"Nope\""},
        {R"({"name": "R", "components": [{"type": "Holder", "anchor": "Missing"}]})",
         "t/Bad.json: components[0](Holder).anchor: broken reference: no object at \"Missing\""},
        {R"({"name": "R", "components": [{"type": "Holder", "data": "Absent"}]})",
         "t/Bad.json: components[0](Holder).data: broken reference: data/Absent.json: file not found in the "
         "content root"},
        {R"({"name": "R", "children": [{"name": "C", "scale": [1, 2]}]})",
         "t/Bad.json: children[0].scale: expected a list of 3 numbers, found a list"},
        {R"({"name": )", "t/Bad.json: bad JSON"},
        {R"({"name": "R", "compo\nnents": []})", "t/Bad.json: compo\\nnents: unknown key"},
        {R"({"name": "R", "components": [{"type": "Text", "alignment": 99}]})",
         "t/Bad.json: components[0](Text).alignment: value 99 out of range"},
        {R"({"name": "R", "components": [{"type": "Text", "alignment": -1}]})",
         "t/Bad.json: components[0](Text).alignment: value -1 out of range"},
        {R"({"name": "R", "components": [{"type": "Rigidbody", "constraints": 1}]})",
         "t/Bad.json: components[0](Rigidbody).constraints: value 1 out of range"},
    };
    lxtest::TestWorld tw(root);
    for (auto& c : cases) {
        write(root / "t/Bad.json", c.text);
        // Each case reuses the name t/Bad, so what Content holds is dropped to make it read the
        // new text.
        Content::get().reset();
        try {
            Content::get().loadPrefab("t/Bad");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ContentError& e) {
            // rfind from position 0 finds the message only at the very start, so this is a prefix
            // test. The text may go on, for example with the parser's own details after "bad
            // JSON".
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        // A load that fails must not leave a half-built object in the scene.
        EXPECT_EQ(tw.scene().objectCount(), 0u);
    }
}

TEST_F(ContentFixture, EnumerationsTakeTheirNamesTheirValuesAndCombinationsOfFlags) {
    // An enumeration may be given as its number or its name. 6 sets two bits and is read as the X
    // and Y position freezes together, while the table of broken files shows 1 being refused as
    // out of range.
    write(root / "t/Ok.json", R"({"name": "R", "components": [{"type": "Text", "alignment": 4},
        {"type": "Text", "alignment": "BottomRight"}, {"type": "Rigidbody", "constraints": 6}]})");
    lxtest::TestWorld tw(root);
    GameObject* go = tw.scene().instantiate(*Content::get().loadPrefab("t/Ok"));
    auto texts = go->getComponents<Text>();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->alignment, TextAlign::Center);
    EXPECT_EQ(texts[1]->alignment, TextAlign::BottomRight);
    EXPECT_EQ(go->getComponent<Rigidbody>()->constraints(),
              RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionY);
}

TEST_F(ContentFixture, NamesThatLeaveTheContentRootAreRefused) {
    // A loadable template and data asset stand wherever each name would lead, so only the refusal
    // can make these loads fail.
    const std::filesystem::path inner = root / "inner";
    // The same name leads to different places for templates and assets, hence the two folders.
    // From inner, "../x" is root/x.json for a template; from inner/data it is inner/x.json for an
    // asset.
    for (auto dir : {root, inner}) {
        write(dir / "x.json", R"({"name": "Outside", "type": "TestAsset", "title": "outside"})");
        write(dir / "b.json", R"({"name": "Outside", "type": "TestAsset", "title": "outside"})");
    }
    // These files only make the folders exist, so that "a/../../b" can really be walked: from
    // inner it ends at root/b, from inner/data at inner/b. Without them the load could fail just
    // because a is missing.
    write(inner / "data/a/keep.json", "{}");
    write(inner / "a/keep.json", "{}");
    lxtest::TestWorld tw(inner);
    const std::string absolute = (root / "x").string();
    for (const std::string& bad : {std::string("../x"), absolute, std::string("a/../../b"), std::string()}) {
        for (bool asset : {false, true}) {
            try {
                if (asset)
                    Content::get().loadAsset(bad);
                else
                    Content::get().loadPrefab(bad);
                ADD_FAILURE() << "\"" << bad << "\" loaded"
                              << (asset ? " as a data asset" : " as a template");
            } catch (const ContentError& e) {
                const std::string why = e.what();
                EXPECT_TRUE(why.find("refused") != std::string::npos ||
                            why.find("empty") != std::string::npos)
                    << bad << ": " << why;
            }
        }
    }
}

TEST_F(ContentFixture, NestedTemplatesTakeFieldOverrides) {
    write(root / "t/Leaf.json", R"({"name": "Leaf", "components": [{"type": "Holder", "label": "plain"}],
        "children": [{"name": "Tip"}]})");
    // The override finds its component by type and replaces only the fields it lists. "Tip" is
    // looked up from the root of the nested template, which takes the name L1 here, not from Top.
    write(root / "t/Top.json", R"({"name": "Top", "children": [{"template": "t/Leaf", "name": "L1",
        "overrides": [{"type": "Holder", "fields": {"label": "custom", "anchor": "Tip"}}]}]})");
    lxtest::TestWorld tw(root);
    GameObject* top = tw.scene().instantiate(*Content::get().loadPrefab("t/Top"));
    auto* h = top->transform().child(0)->gameObject().getComponent<Holder>();
    EXPECT_EQ(h->gameObject().name(), "L1");
    EXPECT_EQ(h->label, "custom");
    EXPECT_EQ(h->anchor->gameObject().name(), "Tip");
    Json out = Content::serialize(*top);
    EXPECT_EQ(out["children"][0]["components"][0]["label"], "custom");
    EXPECT_EQ(out["children"][0]["components"][0]["anchor"], "L1/Tip")
        << "paths of a written tree start at its root";
}

TEST_F(ContentFixture, ColoursAreHexTextOrListsAndABadOneNamesTheField) {
    struct Case {
        // A piece of JSON pasted into the file as it stands, so a text value carries its own
        // quotes.
        const char* value;
        // Compared only when error is nullptr. Each pair of hex digits is divided by 255, so 80 is
        // 128 and gives 128/255; a colour without alpha gets 1.
        Color want;
        const char* error; // nullptr when the colour loads
    } cases[] = {
        {R"("#FF8000")", Color(1, 128.0f / 255, 0, 1), nullptr},
        {R"("#00ff0080")", Color(0, 1, 0, 128.0f / 255), nullptr},
        {"[0.5, 0.25, 1]", Color(0.5f, 0.25f, 1, 1), nullptr},
        {R"("FF8000")", {}, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
        {R"("#FF80")", {}, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
        {R"("#FF80GG")", {}, "bad hexadecimal digit in colour"},
        {"[1, 2]", {}, "expected a colour [r, g, b(, a)]"},
    };
    lxtest::TestWorld tw(root);
    for (auto& c : cases) {
        write(root / "t/Tint.json",
              std::string(R"({"name": "R", "components": [{"type": "MaterialColor", "color": )") + c.value +
                  "}]}");
        Content::get().reset();
        try {
            GameObject* go = tw.scene().instantiate(*Content::get().loadPrefab("t/Tint"));
            // Reached only when nothing was thrown, so a case that should have been refused fails
            // here.
            EXPECT_FALSE(c.error) << c.value << " loaded";
            Color got = go->getComponent<MaterialColor>()->color;
            EXPECT_EQ(Vec4(got.r, got.g, got.b, got.a), Vec4(c.want.r, c.want.g, c.want.b, c.want.a))
                << c.value;
            tw.scene().destroyImmediate(go);
        } catch (const ContentError& e) {
            // Must stop the test, not just record a failure: the next line appends c.error to a
            // string, which is not allowed with a null pointer.
            ASSERT_TRUE(c.error) << c.value << ": " << e.what();
            std::string want = std::string("t/Tint.json: components[0](MaterialColor).color: ") + c.error;
            EXPECT_EQ(std::string(e.what()).rfind(want, 0), 0u) << e.what();
        }
    }
}
