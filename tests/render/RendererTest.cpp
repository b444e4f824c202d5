#include "tests/render/DemoScene.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TestWorld.h"

#include "platform/effects/ParticleSystem.h"
#include "platform/render/Gl.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using namespace lx;
using lxtest::addCameraAndLight;
using lxtest::addMesh;
using lxtest::Rgba;

namespace {

bool near(Rgba a, Rgba b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
int brightness(Rgba c) {
    return c.r + c.g + c.b;
}

// A screen canvas with one full-screen child; returns the child.
GameObject* addCanvasChild(Scene& scene, Vec2 anchorMin = Vec2(0), Vec2 anchorMax = Vec2(1)) {
    auto* root = scene.createObject("Canvas");
    root->addComponent<Canvas>();
    auto* go = scene.createObject("Element", &root->transform());
    auto* rt = go->addComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->sizeDelta = Vec2(0);
    return go;
}

} // namespace

TEST(Renderer, DrawsALitCubeWithABrighterSunSideAndTheClearColourAround) {
    lxtest::TestWorld tw;
    addCameraAndLight(tw.scene(), Vec3(2.2f, 2.5f, -3.5f), Vec3(0));
    addMesh(tw.scene(), MeshShape::Cube, Vec3(0), Color(0.9f, 0.2f, 0.2f));
    auto f = lxtest::render(tw.world(), 160, 160);
    Rgba centre = f.atFraction(0.5f, 0.5f);
    EXPECT_GT(centre.r, centre.g + 40) << "the cube is red at the centre";
    Rgba corner = f.at(2, 2);
    EXPECT_TRUE(near(corner, Rgba{51, 76, 204, 255}, 30)) << corner.r << "," << corner.g << "," << corner.b;
    // The three visible faces are lit differently: the reds inside the cube take several levels.
    int dim = f.count([](Rgba c) { return c.r > c.g + 30 && c.r < 120; });
    int bright = f.count([](Rgba c) { return c.r > c.g + 30 && c.r > 170; });
    if (dim == 0 || bright == 0) f.save("lit-cube");
    EXPECT_GT(dim, 50);
    EXPECT_GT(bright, 50);
}

TEST(Renderer, ACubeCastsAShadowOnTheGroundBelowIt) {
    lxtest::TestWorld tw;
    addCameraAndLight(tw.scene(), Vec3(0, 8, -6), Vec3(0));
    tw.scene().find("Sun")->transform().setEulerAngles(Vec3(90, 0, 0)); // straight down
    addMesh(tw.scene(), MeshShape::Plane, Vec3(0), Color(0.8f, 0.8f, 0.8f));
    addMesh(tw.scene(), MeshShape::Cube, Vec3(2.5f, 1.5f, 0), Color(0.2f, 0.8f, 0.2f));
    Camera* cam = Camera::main();
    auto f = lxtest::render(tw.world(), 200, 200);
    auto pixelOf = [&](Vec3 world) {
        Vec3 s = cam->worldToScreenPoint(world);
        return f.at(int(s.x), 199 - int(s.y));
    };
    Rgba under = pixelOf(Vec3(2.5f, 0, 0));
    Rgba open = pixelOf(Vec3(-2.5f, 0, 0));
    if (brightness(under) + 60 >= brightness(open)) f.save("shadow");
    EXPECT_LT(brightness(under) + 60, brightness(open)) << "ground under the cube is in its shadow";
}

TEST(Renderer, ScreenTextFromTheGlyphAtlasAppearsInItsBox) {
    lxtest::TestWorld tw;
    auto* go = addCanvasChild(tw.scene(), Vec2(0, 0.5f), Vec2(1, 1));
    auto* text = go->addComponent<Text>();
    text->text = "LEVEL 7";
    text->fontSize = 120;
    text->color = Color::white();
    auto f = lxtest::render(tw.world(), 180, 320);
    auto white = [](Rgba c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    int inBox = f.count(0, 0, 180, 160, white);
    int below = f.count(0, 170, 180, 320, white);
    if (inBox < 200) f.save("screen-text");
    EXPECT_GT(inBox, 200) << "glyphs are drawn in the upper half";
    EXPECT_EQ(below, 0);

    text->text = "";
    auto empty = lxtest::render(tw.world(), 180, 320);
    EXPECT_EQ(empty.count(white), 0);
}

TEST(Renderer, TextLooksTheSameAfterTheGlyphAtlasHasGrownToTakeManyLetters) {
    lxtest::TestWorld tw;
    auto* go = addCanvasChild(tw.scene());
    auto* text = go->addComponent<Text>();
    text->text = "LEVEL 7 A\xC3\x89\xC3\x9F";
    text->fontSize = 60;
    text->color = Color::white();
    auto before = lxtest::render(tw.world(), 240, 120);
    // Latin, Greek and Cyrillic letters of every kind: more than the atlas first holds.
    auto& atlas = render::Renderer::atlas();
    int side = atlas.size();
    std::string many;
    auto utf8 = [&](char32_t c) {
        if (c < 0x800) {
            many += char(0xC0 | (c >> 6));
        } else {
            many += char(0xE0 | (c >> 12));
            many += char(0x80 | ((c >> 6) & 0x3F));
        }
        many += char(0x80 | (c & 0x3F));
    };
    for (auto [from, to] :
         {std::pair<char32_t, char32_t>{0x100, 0x17F}, {0x391, 0x3C9}, {0x400, 0x4FF}, {0x1E00, 0x1EFF}})
        for (char32_t c = from; c <= to; ++c)
            utf8(c);
    atlas.layout(many, render::HAlign::Left, render::VAlign::Top);
    ASSERT_GT(atlas.size(), side) << "the atlas grew";
    auto after = lxtest::render(tw.world(), 240, 120);
    int differ = 0;
    for (size_t i = 0; i < before.image.rgba.size(); ++i)
        differ += std::abs(int(before.image.rgba[i]) - int(after.image.rgba[i])) > 8 ? 1 : 0;
    // Filtering at a glyph's edge may now meet a new neighbour: a few values move, no more.
    if (differ > 100) {
        before.save("atlas-before");
        after.save("atlas-after");
    }
    EXPECT_LT(differ, 100) << "the letters drawn before it grew are drawn the same after";
}

TEST(Renderer, RichTextTagsColourTheirCharactersAndAreNotDrawn) {
    lxtest::TestWorld tw;
    auto* go = addCanvasChild(tw.scene());
    auto* text = go->addComponent<Text>();
    text->text = "<color=#FF0000>A</color>";
    text->fontSize = 200;
    auto f = lxtest::render(tw.world(), 200, 200);
    EXPECT_GT(f.count([](Rgba c) { return c.r > 200 && c.g < 40 && c.b < 40; }), 300);
    EXPECT_EQ(f.count([](Rgba c) { return c.r > 200 && c.g > 200; }), 0)
        << "the tags are not drawn as letters";
}

// The world is not drawn under opaque interface bands that span the screen from its top or bottom
// edge; everywhere else it must still show, right up to a band's edge.
TEST(Renderer, TheWorldShowsEverywhereButUnderOpaqueBandsAcrossTheScreen) {
    lxtest::TestWorld tw;
    auto* cam = addCameraAndLight(tw.scene(), Vec3(0, 0, -5), Vec3(0), Color(0, 0, 1, 1));
    cam->depthTextureMode = DepthTextureMode::Depth;
    addMesh(tw.scene(), MeshShape::Cube, Vec3(0), Color(0.9f, 0.2f, 0.2f), Vec3(30, 30, 1));
    auto addBand = [&](Vec2 lo, Vec2 hi, Color c) {
        addCanvasChild(tw.scene(), lo, hi)->addComponent<Image>()->color = c;
    };
    const Color white(1, 1, 1, 1), seeThrough(1, 1, 1, 0.5f);
    addBand(Vec2(0, 0.755f), Vec2(1, 1), white);       // opaque, from the top edge
    addBand(Vec2(0, 0), Vec2(1, 0.2f), white);         // opaque, from the bottom edge...
    addBand(Vec2(0, 0.2f), Vec2(1, 0.3f), seeThrough); // ...with a see-through one on top of it
    addBand(Vec2(0, 0.6f), Vec2(0.6f, 0.8f), white);   // opaque, into the top one, not across
    auto f = lxtest::render(tw.world(), 100, 100, 2);
    // The world's red, white over it, and half white over it (over the blue clear it would be blue).
    bool (*world)(Rgba) = [](Rgba c) { return c.r > c.g + 40 && c.r > c.b + 40; };
    bool (*band)(Rgba) = [](Rgba c) { return c.r > 240 && c.g > 240 && c.b > 240; };
    bool (*overWorld)(Rgba) = [](Rgba c) { return c.r > c.b + 30 && c.g > 90; };
    struct Probe {
        int x, y; // from the top left
        bool (*ok)(Rgba);
        const char* where;
    } probes[] = {
        {80, 25, world, "the row below the top band"},
        {50, 10, band, "the top band"},
        {50, 75, overWorld, "the see-through band"},
        {80, 32, world, "beside the narrow panel"},
        {50, 90, band, "the bottom band"},
    };
    for (const Probe& p : probes) {
        Rgba c = f.at(p.x, p.y);
        EXPECT_TRUE(p.ok(c)) << p.where << ": " << c.r << "," << c.g << "," << c.b;
        if (!p.ok(c)) f.save("bands");
    }
}

namespace {
// Turns its text between two labels every frame, as a score changes (with letters already drawn,
// so the glyph atlas stays as it was).
struct LabelSwap : Component {
    Text* text = nullptr;
    int frames = 0;
    void onFrame() override { text->text = ++frames % 2 ? "24" : "42"; }
};

int differingPixels(const lxtest::Frame& a, const lxtest::Frame& b) {
    int n = 0;
    for (int y = 0; y < a.image.height; ++y)
        for (int x = 0; x < a.image.width; ++x)
            n += near(a.at(x, y), b.at(x, y), 0) ? 0 : 1;
    return n;
}
} // namespace

// The interface's band across the top shows no world: while nothing on it changes, its pixels are
// copied from the frame that last drew it, and a change on it shows on the frame it happens. Either
// way the frame is the one a first frame draws.
TEST(Renderer, TheInterfaceBandIsCopiedWhileItStaysTheSameAndRedrawnWhenItChanges) {
    auto build = [](lxtest::TestWorld& tw, const char* label) {
        Camera* cam = addCameraAndLight(tw.scene(), Vec3(0, 3, -5), Vec3(0));
        cam->depthTextureMode = DepthTextureMode::Depth;
        addMesh(tw.scene(), MeshShape::Cube, Vec3(0), Color(0.9f, 0.2f, 0.2f));
        GameObject* band = addCanvasChild(tw.scene(), Vec2(0, 0.75f), Vec2(1, 1));
        band->addComponent<Image>()->color = Color(0.2f, 0.25f, 0.3f, 1);
        auto* text = band->addComponent<Text>();
        text->text = label;
        text->fontSize = 120;
        return text;
    };
    auto reused = [](lxtest::TestWorld& tw) {
        return tw.world().system<render::Renderer>().stats().bandReused;
    };
    lxtest::TestWorld still, first, counting, second;
    build(still, "42");
    build(first, "42");
    Text* swapping = build(counting, "42");
    swapping->gameObject().addComponent<LabelSwap>()->text = swapping;
    build(second, "42");
    auto copied = lxtest::render(still.world(), 96, 96, 2);
    // GLES draws the band every frame (no copy there); the pixels must match all the same.
    EXPECT_EQ(reused(still), !render::isGles()) << "an unchanged band is copied";
    auto drawn = lxtest::render(first.world(), 96, 96, 1);
    EXPECT_FALSE(reused(first));
    EXPECT_EQ(differingPixels(copied, drawn), 0);
    auto counted = lxtest::render(counting.world(), 96, 96, 2);
    EXPECT_FALSE(reused(counting)) << "a band that changes every frame is drawn every frame";
    auto expected = lxtest::render(second.world(), 96, 96, 1);
    EXPECT_EQ(differingPixels(counted, expected), 0) << "the second frame shows its own label";
    if (differingPixels(counted, expected) || differingPixels(copied, drawn)) {
        counted.save("band-counted");
        expected.save("band-expected");
        copied.save("band-copied");
    }
}

namespace {

// Plain interface boxes under a canvas, given in anchors, drawn in their order.
struct UiBox {
    Vec2 lo, hi;
    Color c;
    bool covers(Vec2 p) const { return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y; }
};

void addUiBoxes(lxtest::TestWorld& tw, std::initializer_list<UiBox> boxes) {
    auto* root = tw.scene().createObject("Canvas");
    root->addComponent<Canvas>();
    for (const UiBox& b : boxes) {
        auto* go = tw.scene().createObject("Element", &root->transform());
        auto* rt = go->addComponent<RectTransform>();
        rt->anchorMin = b.lo;
        rt->anchorMax = b.hi;
        rt->sizeDelta = Vec2(0);
        go->addComponent<Image>()->color = b.c;
    }
}

// The centre of pixel (x, y) of a frame `n` pixels square, in anchors.
Vec2 pixelCentre(int x, int y, int n) {
    return Vec2((float(x) + 0.5f) / float(n), 1.0f - (float(y) + 0.5f) / float(n));
}

} // namespace

// Opaque interface quads are drawn only where no later opaque quad inside them covers them: the
// frame must be as if each were drawn whole, in order, with one that overlaps them drawn between.
TEST(Renderer, OpaqueQuadsUnderLaterOnesKeepTheirOrder) {
    lxtest::TestWorld tw;
    const std::initializer_list<UiBox> boxes = {
        {{0.0f, 0.5f}, {1.0f, 1.0f}, Color(1, 1, 0, 1)}, // a band from the top edge
        {{0.5f, 0.4f}, {1.0f, 0.7f}, Color(1, 0, 1, 1)}, // over its lower right, beyond it
        {{0.2f, 0.6f}, {0.6f, 0.9f}, Color(0, 1, 0, 1)}, // a panel inside the band
        {{0.7f, 0.8f}, {0.9f, 0.9f}, Color(1, 0, 0, 1)}, // and another
    };
    addUiBoxes(tw, boxes);
    auto f = lxtest::render(tw.world(), 100, 100);
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // The last box over the pixel's centre, if any.
            const Vec2 p = pixelCentre(x, y, 100);
            const UiBox* top = nullptr;
            for (const UiBox& b : boxes)
                if (b.covers(p)) top = &b;
            if (!top) continue;
            Rgba c = f.at(x, y);
            wrong += std::abs(c.r - int(top->c.r * 255)) > 2 || std::abs(c.g - int(top->c.g * 255)) > 2 ||
                     std::abs(c.b - int(top->c.b * 255)) > 2;
        }
    if (wrong) f.save("opaque-order");
    EXPECT_EQ(wrong, 0) << "pixels not of the last box drawn over them";
}

// Interface quads of one kind join into one draw across quads of other kinds only where they
// overlap none of those: every pixel must be as if the quads were drawn one by one, in order.
TEST(Renderer, InterfaceQuadsDrawnTogetherKeepTheirOrderWhereTheyOverlap) {
    lxtest::TestWorld tw;
    const std::initializer_list<UiBox> boxes = {
        {{0.0f, 0.0f}, {0.4f, 0.4f}, Color(1, 1, 0, 1)},      // opaque
        {{0.3f, 0.3f}, {0.7f, 0.7f}, Color(0, 0, 1, 0.5f)},   // see-through, over it
        {{0.5f, 0.5f}, {0.9f, 0.9f}, Color(1, 0, 0, 1)},      // opaque over that: stays after it
        {{0.6f, 0.0f}, {0.9f, 0.2f}, Color(0, 1, 0, 1)},      // opaque, over nothing: may go first
        {{0.55f, 0.55f}, {0.8f, 0.8f}, Color(1, 1, 1, 0.5f)}, // see-through over the red
        {{0.1f, 0.6f}, {0.3f, 0.8f}, Color(0, 1, 1, 0.5f)},   // see-through, over nothing
    };
    addUiBoxes(tw, boxes);
    auto f = lxtest::render(tw.world(), 100, 100);
    const Vec3 clear(f.at(99, 0).r, f.at(99, 0).g, f.at(99, 0).b);
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const Vec2 p = pixelCentre(x, y, 100);
            Vec3 want = clear;
            for (const UiBox& b : boxes)
                if (b.covers(p)) want = glm::mix(want, Vec3(b.c.r, b.c.g, b.c.b) * 255.0f, b.c.a);
            Rgba c = f.at(x, y);
            wrong += std::abs(float(c.r) - want.r) > 3 || std::abs(float(c.g) - want.g) > 3 ||
                     std::abs(float(c.b) - want.b) > 3;
        }
    if (wrong) f.save("interface-order");
    EXPECT_EQ(wrong, 0) << "pixels not as the boxes drawn in order give them";
    EXPECT_LT(tw.world().system<render::Renderer>().stats().drawCalls, 6) << "kinds drawn together";
}

// A ground plane running through a wide slab (a level's field) is drawn only around it, in pieces:
// from any side and height, the ground meets the slab with no gap where the clear colour shows.
TEST(Renderer, AGroundCutAroundTheSlabItRunsThroughShowsNoSeam) {
    for (Vec3 eye : {Vec3(2, 14, -4), Vec3(-7, 12, -6), Vec3(6, 11, 5), Vec3(0.3f, 20, 0.2f)}) {
        lxtest::TestWorld tw;
        auto* cam = addCameraAndLight(tw.scene(), eye, Vec3(0), Color(0, 0, 1, 1));
        cam->depthTextureMode = DepthTextureMode::Depth;
        addMesh(tw.scene(), MeshShape::Plane, Vec3(0, -0.02f, 0), Color(0.8f, 0.8f, 0.8f), Vec3(12, 1, 12));
        addMesh(tw.scene(), MeshShape::Cube, Vec3(0.5f, -0.5f, 1), Color(0.2f, 0.8f, 0.2f), Vec3(7, 1, 9));
        auto f = lxtest::render(tw.world(), 200, 200, 2);
        int clear = f.count([](Rgba c) { return c.b > 200 && c.r < 40 && c.g < 40; });
        int ground = f.count([](Rgba c) { return std::abs(c.r - c.b) < 20 && c.r > 100; });
        int slab = f.count([](Rgba c) { return c.g > c.r + 60; });
        if (clear || !ground || !slab) f.save("cut-ground");
        EXPECT_EQ(clear, 0) << "from " << eye.x << "," << eye.y << "," << eye.z;
        EXPECT_GT(ground, 1000) << "from " << eye.x << "," << eye.y << "," << eye.z;
        EXPECT_GT(slab, 1000) << "from " << eye.x << "," << eye.y << "," << eye.z;
    }
}

TEST(Renderer, AnImageWithAlphaBlendsOverTheScene) {
    lxtest::TestWorld tw;
    addCameraAndLight(tw.scene(), Vec3(0, 0, -5), Vec3(0), Color(0, 0, 1, 1));
    auto* go = addCanvasChild(tw.scene());
    go->addComponent<Image>()->color = Color(1, 0, 0, 0.5f);
    auto f = lxtest::render(tw.world(), 64, 64);
    EXPECT_TRUE(near(f.at(32, 32), Rgba{128, 0, 127, 255}, 6))
        << f.at(32, 32).r << "," << f.at(32, 32).g << "," << f.at(32, 32).b;
}

TEST(Renderer, AnEmojiPictureRendersInColour) {
    lxtest::TestWorld tw;
    auto* go = addCanvasChild(tw.scene());
    auto* img = go->addComponent<Image>();
    img->picture.path = "emoji:\xF0\x9F\x8D\x8E"; // red apple
    img->preserveAspect = true;
    auto f = lxtest::render(tw.world(), 128, 128);
    int red = f.count([](Rgba c) { return c.r > 150 && c.g < 90 && c.b < 90; });
    if (red < 1000) f.save("emoji");
    EXPECT_GT(red, 1000) << "the apple is red, not a grey outline";
}

TEST(Renderer, APngPictureFromTheContentIsDrawnAndAMissingOneIsLoggedOnce) {
    lxtest::TestWorld tw;
    auto* go = addCanvasChild(tw.scene());
    auto* img = go->addComponent<Image>();
    img->picture.path = "pictures/missing.png";
    img->color = Color(0, 1, 0, 1);
    auto f = lxtest::render(tw.world(), 32, 32, 2);
    EXPECT_TRUE(near(f.at(16, 16), Rgba{0, 255, 0, 255}, 4)) << "falls back to the plain colour";
    int lines = 0;
    for (auto& l : log::lines())
        lines += l.text.find("pictures/missing.png") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

TEST(Renderer, WorldTextIsDrawnOnTopOfTheCubeFaceItSitsOn) {
    lxtest::TestWorld tw;
    addCameraAndLight(tw.scene(), Vec3(0, 5, 0.01f), Vec3(0));
    tw.scene().find("Camera")->transform().setEulerAngles(Vec3(90, 0, 0));
    auto* cube = addMesh(tw.scene(), MeshShape::Cube, Vec3(0), Color(0.95f, 0.9f, 0.7f));
    auto* label = tw.scene().createObject("Letter", &cube->transform());
    label->transform().setLocalPosition(Vec3(0, 0.501f, 0));
    label->transform().setLocalEulerAngles(Vec3(90, 0, 0));
    auto* tm = label->addComponent<TextMesh>();
    tm->text = "W";
    tm->fontSize = 0.8f;
    tm->color = Color(0.1f, 0.1f, 0.1f);
    auto f = lxtest::render(tw.world(), 160, 160);
    int dark = f.count(40, 40, 120, 120, [](Rgba c) { return brightness(c) < 150; });
    if (dark < 200) f.save("world-text");
    EXPECT_GT(dark, 200) << "the letter shows dark on the light face";
}

TEST(Renderer, TheDepthTextureFogsFarMeshesTowardsTheSky) {
    lxtest::TestWorld tw;
    Camera* cam = addCameraAndLight(tw.scene(), Vec3(0, 0, -5), Vec3(0, 0, 100), Color(0.8f, 0.8f, 0.8f, 1));
    cam->fogStart = 10;
    cam->fogEnd = 60;
    addMesh(tw.scene(), MeshShape::Cube, Vec3(0, 0, 60), Color(0.1f, 0.1f, 0.1f), Vec3(30));
    auto plain = lxtest::render(tw.world(), 64, 64);
    cam->depthTextureMode = DepthTextureMode::Depth;
    auto fogged = lxtest::render(tw.world(), 64, 64);
    EXPECT_LT(brightness(plain.at(32, 32)), 200);
    EXPECT_GT(brightness(fogged.at(32, 32)), brightness(plain.at(32, 32)) + 200);
}

TEST(Renderer, TheSkyBrightensAboveTheHorizonOnlyAndNeverBelowIt) {
    lxtest::TestWorld tw;
    Color clear(0.3f, 0.4f, 0.6f, 1);
    // Level with the ground the horizon crosses the middle; looking down it lies above the screen.
    Camera* cam = addCameraAndLight(tw.scene(), Vec3(0, 1, 0), Vec3(0, 1, 10), clear);
    cam->depthTextureMode = DepthTextureMode::Depth;
    auto level = lxtest::render(tw.world(), 64, 64);
    cam->transform().setEulerAngles(Vec3(60, 0, 0));
    auto down = lxtest::render(tw.world(), 64, 64);
    Rgba plain{77, 102, 153, 255};
    EXPECT_GT(brightness(level.at(32, 2)), brightness(plain) + 40) << "the sky near the top";
    EXPECT_TRUE(near(level.at(32, 60), plain, 6)) << "nothing but the clear colour below the horizon";
    EXPECT_TRUE(near(down.at(32, 2), plain, 6)) << "no sky when the horizon is above the screen";
}

TEST(Renderer, ParticlesOfABurstAreDrawnAsCameraFacingQuads) {
    lxtest::TestWorld tw;
    addCameraAndLight(tw.scene(), Vec3(0, 0, -4), Vec3(0), Color(0, 0, 0, 1));
    auto* go = tw.scene().createObject("Confetti");
    auto* ps = go->addComponent<ParticleSystem>();
    ps->speed = 0.5f;
    ps->gravity = 0;
    ps->size = 0.4f;
    ps->startColor = ps->endColor = Color(1, 1, 0, 1);
    ps->play();
    auto f = lxtest::render(tw.world(), 96, 96);
    EXPECT_GT(f.count([](Rgba c) { return c.r > 200 && c.g > 200 && c.b < 50; }), 30);
}

TEST(Renderer, ARoundLikeSceneShowsRunnersInTheirColoursAndLettersOnTheCubes) {
    lxtest::TestWorld tw;
    lxtest::buildDemoScene(tw.scene(), 60, 3, false);
    auto f = lxtest::render(tw.world(), 270, 480);
    int blue = f.count([](Rgba c) { return c.b > 150 && c.r < 100 && c.g < 150; });
    int red = f.count([](Rgba c) { return c.r > 150 && c.g < 90 && c.b < 90; });
    for (TextMesh* tm : tw.scene().findObjectsOfType<TextMesh>())
        tm->text.clear();
    auto bare = lxtest::render(tw.world(), 270, 480);
    // The letters are where the frame is much darker than the same frame without them.
    int inked = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 270; ++x)
            inked += brightness(bare.at(x, y)) - brightness(f.at(x, y)) > 150 ? 1 : 0;
    if (blue < 20 || red < 20 || inked < 200) {
        f.save("round-like");
        bare.save("round-like-bare");
    }
    EXPECT_GT(blue, 20);
    EXPECT_GT(red, 20);
    EXPECT_GT(inked, 200) << "the letters show dark on the cubes";
}

TEST(Renderer, TheDepthTextureGivesCubesAContactShadowOnlyWhereTheGroundIs) {
    lxtest::TestWorld tw;
    Camera* cam = addCameraAndLight(tw.scene(), Vec3(0.3f, 4, -3), Vec3(0.3f, 0, 0));
    cam->fogStart = 50;
    cam->fogEnd = 90;
    tw.scene().find("Sun")->getComponent<DirectionalLight>()->shadows = false; // only the contact shadow
    // A 2 x 2 ground whose right edge runs under the cube: its shadow quad hangs over the sky there.
    addMesh(tw.scene(), MeshShape::Plane, Vec3(0), Color(0.3f, 0.8f, 0.3f), Vec3(0.2f))->castShadows = false;
    auto* cube = addMesh(tw.scene(), MeshShape::Cube, Vec3(0.7f, 0.5f, 0), Color(0.9f, 0.2f, 0.2f));
    // One frame reads its own depth; later frames of a run read the one before, in the same pass.
    auto frame = [&](bool depth, bool casts, int frames) {
        cam->depthTextureMode = depth ? DepthTextureMode::Depth : DepthTextureMode::None;
        cube->castShadows = casts;
        return lxtest::render(tw.world(), 128, 128, frames);
    };
    for (int frames : {1, 3}) {
        SCOPED_TRACE(frames);
        auto shaded = frame(true, true, frames), bare = frame(true, false, frames);
        auto plainShaded = frame(false, true, frames), plainBare = frame(false, false, frames);
        int onGround = 0, offGround = 0, withoutDepth = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                Rgba b = bare.at(x, y);
                bool ground = b.g > b.r + 60 && b.g > b.b + 60;
                bool darker = brightness(b) - brightness(shaded.at(x, y)) > 30;
                (ground ? onGround : offGround) += darker ? 1 : 0;
                withoutDepth +=
                    brightness(plainBare.at(x, y)) - brightness(plainShaded.at(x, y)) > 30 ? 1 : 0;
            }
        if (onGround < 100 || offGround > 0) {
            shaded.save("contact-shadow");
            bare.save("contact-shadow-bare");
        }
        EXPECT_GT(onGround, 100) << "the ground darkens around the cube's base";
        EXPECT_EQ(offGround, 0) << "the shadow fades where the depth texture holds the sky or the cube";
        EXPECT_EQ(withoutDepth, 0) << "no depth texture, no contact shadow";
    }
}

// A cube sunk into the ground's slab has its contact shadow inside the slab, hidden at every pixel:
// it is not drawn. One standing on the slab, or sunk at its edge where the shadow reaches past it,
// keeps its shadow.
TEST(Renderer, AContactShadowBuriedInASolidBoxIsLeftOut) {
    struct Case {
        const char* what;
        Vec3 at;
        int shadows;
    } cases[] = {{"sunk into the slab", {0, 0.45f, 0}, 0},
                 {"standing on the slab", {0, 0.5f, 0}, 1},
                 {"sunk at the slab's edge", {3.8f, 0.45f, 0}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lxtest::TestWorld tw;
        Camera* cam = addCameraAndLight(tw.scene(), Vec3(0, 6, -6), Vec3(0));
        cam->depthTextureMode = DepthTextureMode::Depth;
        addMesh(tw.scene(), MeshShape::Cube, Vec3(0, -0.5f, 0), Color(0.3f, 0.8f, 0.3f), Vec3(8, 1, 8));
        addMesh(tw.scene(), MeshShape::Cube, c.at, Color(0.9f, 0.2f, 0.2f));
        lxtest::render(tw.world(), 64, 64, 2);
        EXPECT_EQ(tw.world().system<render::Renderer>().stats().contactShadows, c.shadows);
    }
}

namespace {
// Slides its object along +x in physics steps only, with a lettered label riding on it.
struct StepSlider : Component {
    void onPhysicsStep() override { transform().translate(Vec3(0.1f, 0, 0), Space::World); }
};
} // namespace

// Frames at 140 per second, steps at 50: the frame draws the cube between its last two steps, so its
// picture (and the label it carries) moves on every frame, not on two frames in three.
// A frame drawn aside reaches its target unchanged, whether copied by a blit or by a draw (the
// web page's way, which copies only the rows the world shows and draws the interface onto the
// target), and looks as one drawn into the target directly.
TEST(Renderer, AFrameCopiedToItsTargetShowsTheSamePixelsAsOneDrawnIntoIt) {
    lxtest::TestWorld tw;
    lxtest::buildDemoScene(tw.scene(), 60, 3, true);
    // Opaque bands at the top and bottom (rows the world leaves out), a see-through one over it.
    addCanvasChild(tw.scene(), Vec2(0, 0.85f), Vec2(1, 1))->addComponent<Image>()->color =
        Color(0.2f, 0.2f, 0.3f);
    addCanvasChild(tw.scene(), Vec2(0, 0), Vec2(1, 0.1f))->addComponent<Image>()->color =
        Color(0.9f, 0.9f, 0.9f);
    addCanvasChild(tw.scene(), Vec2(0, 0.1f), Vec2(1, 0.2f))->addComponent<Image>()->color =
        Color(1, 1, 1, 0.5f);
    render::Renderer& r = tw.world().system<render::Renderer>();
    auto frame = [&](bool copied, bool byDraw) {
        r.copyByDraw = byDraw;
        render::OffscreenTarget t(180, 320);
        t.copiedIn = copied;
        t.run(tw.world(), 2);
        r.setTarget(0);
        return lxtest::Frame{t.read()};
    };
    auto direct = frame(false, false), blitted = frame(true, false), drawn = frame(true, true);
    r.copyByDraw = false;
    int differ = 0, differBlit = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 180; ++x) {
            differ += near(drawn.at(x, y), direct.at(x, y), 0) ? 0 : 1;
            differBlit += near(blitted.at(x, y), direct.at(x, y), 0) ? 0 : 1;
        }
    if (differ || differBlit) {
        direct.save("copy-direct");
        drawn.save("copy-drawn");
    }
    EXPECT_EQ(differ, 0) << "pixels that the draw copied differently";
    EXPECT_EQ(differBlit, 0) << "pixels that the blit copied differently";
}

TEST(Renderer, ACubeMovedInPhysicsStepsMovesOnScreenEveryFrame) {
    lxtest::TestWorld tw;
    addCameraAndLight(tw.scene(), Vec3(0, 8, -0.01f), Vec3(0));
    MeshRenderer* cube = addMesh(tw.scene(), MeshShape::Cube, Vec3(-1.5f, 0, 0), Color(1, 0, 0, 1));
    cube->gameObject().addComponent<StepSlider>();
    auto* label = tw.scene().createObject("Label", &cube->transform());
    label->transform().setLocalPosition(Vec3(0, 0.51f, 0));
    label->transform().setLocalEulerAngles(Vec3(90, 0, 0));
    auto* text = label->addComponent<TextMesh>();
    text->text = "W";
    text->fontSize = 0.8f;
    text->color = Color(0, 0, 0, 1);
    tw.step(3);
    auto centreX = [](const lxtest::Frame& f, auto pred) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < f.image.height; ++y)
            for (int x = 0; x < f.image.width; ++x)
                if (pred(f.at(x, y))) {
                    sum += x;
                    ++n;
                }
        return n > 0 ? sum / n : -1.0;
    };
    auto red = [](Rgba p) { return p.r > 120 && p.g < 60 && p.b < 60; };
    auto dark = [](Rgba p) { return p.r < 40 && p.g < 40 && p.b < 40; };
    double lastCube = -1, lastLabel = -1;
    for (int i = 0; i < 8; ++i) {
        // Large enough that the label's pixels do not jitter with where its glyph sits in the
        // shared atlas, which depends on what earlier worlds of the process drew.
        lxtest::Frame f{lx::render::renderWorld(tw.world(), 480, 360, 1, 1.0f / 140)};
        double c = centreX(f, red), l = centreX(f, dark);
        ASSERT_GT(c, 0) << "the cube is in view";
        ASSERT_GT(l, 0) << "its label is in view";
        if (i > 0) {
            EXPECT_GT(c, lastCube + 1.0) << "frame " << i;
            EXPECT_GT(l, lastLabel + 1.0) << "frame " << i;
        }
        lastCube = c;
        lastLabel = l;
    }
}

// The renderer leaves out the faces a pass culls before the driver sees them: a turned, stretched
// cube must still show solid from every side, from below too, and where it reaches out of the view.
TEST(Renderer, ATurnedStretchedCubeShowsSolidFromEverySide) {
    struct View {
        const char* name;
        Vec3 eye;
    };
    const View views[] = {{"front", Vec3(0, 0.5f, -4)},      {"back", Vec3(0, 0.5f, 4)},
                          {"left", Vec3(-4, 0.5f, 0)},       {"right", Vec3(4, 0.5f, 0)},
                          {"above", Vec3(0.3f, 4, 0.2f)},    {"below", Vec3(0.2f, -4, 0.3f)},
                          {"close", Vec3(0.4f, 0.6f, -1.3f)}};
    for (const View& v : views) {
        lxtest::TestWorld tw;
        addCameraAndLight(tw.scene(), v.eye, Vec3(0));
        auto* cube =
            addMesh(tw.scene(), MeshShape::Cube, Vec3(0), Color(0.9f, 0.2f, 0.2f), Vec3(1.6f, 0.7f, 1.2f));
        cube->transform().setEulerAngles(Vec3(20, 35, 10));
        auto f = lxtest::render(tw.world(), 120, 120);
        auto red = [](Rgba c) { return c.r > c.g + 30 && c.r > c.b + 30; };
        bool centre = red(f.atFraction(0.5f, 0.5f));
        int covered = f.count(red);
        if (!centre || covered < 1500) f.save(std::string("cube-") + v.name);
        EXPECT_TRUE(centre) << v.name << ": the cube's middle shows the cube, not what lies behind it";
        EXPECT_GT(covered, 1500) << v.name;
    }
}
