// One fixed frame of a standard round, drawn by the renderer and held against a reference picture
// drawn by the renderer before its shaders were made cheaper. The scene is built here, not loaded
// from the shipped content, so that new colours, letters or camera settings in the content leave
// this comparison alone: it tells only whether the renderer still draws the same things the same
// way. After a deliberate change of the look, LEXIRUN_WRITE_REFERENCE=1 draws the picture anew.
#include "tests/render/DemoScene.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TestWorld.h"

#include "platform/graphics/Camera.h"
#include "platform/graphics/DirectionalLight.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GroundMarker.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace lx;

namespace {

const std::string kReference = std::string(LEXIRUN_SOURCE_DIR) + "/tests/render/reference/standard-round.png";
constexpr int kWidth = 405, kHeight = 720;

// A letter cube as the shipped one is: a gold cube with its letter on the top and the four sides.
GameObject* letterCube(Scene& sc, Vec3 pos, char letter, Vec3 euler = Vec3(0)) {
    auto* cube = sc.createObject("LetterBlock");
    cube->transform().setPosition(pos);
    cube->transform().setEulerAngles(euler);
    lxtest::meshOn(cube, MeshShape::Cube, Color(0.98f, 0.78f, 0.25f));
    struct Face {
        Vec3 at, turn;
    };
    for (Face f :
         {Face{{0, 0.51f, 0}, {90, 0, 0}}, Face{{0, 0, -0.51f}, {0, 0, 0}}, Face{{0, 0, 0.51f}, {0, 180, 0}},
          Face{{-0.51f, 0, 0}, {0, 90, 0}}, Face{{0.51f, 0, 0}, {0, -90, 0}}}) {
        auto* label = sc.createObject("Label", &cube->transform());
        label->transform().setLocalPosition(f.at);
        label->transform().setLocalEulerAngles(f.turn);
        auto* tm = label->addComponent<TextMesh>();
        tm->text = std::string(1, letter);
        tm->fontSize = 0.7f;
        tm->color = Color(0.12f, 0.12f, 0.2f);
    }
    return cube;
}

// An answer board: a coloured frame, five slots, one lit see-through.
void board(Scene& sc, Vec3 centre, Color colour) {
    auto* frame = sc.createObject("Board");
    frame->transform().setPosition(centre);
    frame->transform().setLocalScale(Vec3(4.2f, 0.2f, 1.1f));
    lxtest::meshOn(frame, MeshShape::Cube, colour)->glossiness = 0;
    for (int i = 0; i < 5; ++i) {
        auto* slot = sc.createObject("Slot");
        slot->transform().setPosition(centre + Vec3(-1.6f + 0.8f * float(i), 0.15f, 0));
        slot->transform().setLocalScale(Vec3(0.7f, 0.1f, 0.8f));
        Color c = i == 4 ? Color(0.6f, 1.0f, 0.75f, 0.6f) : Color(0.85f, 0.88f, 0.95f);
        lxtest::meshOn(slot, MeshShape::Cube, c)->castShadows = i != 4;
    }
}

void buildRound(Scene& sc) {
    auto* camGo = sc.createObject("Main Camera");
    camGo->transform().setPosition(Vec3(0, 13, -20));
    camGo->transform().lookAt(Vec3(0, 0, 2.5f));
    auto* cam = camGo->addComponent<Camera>();
    cam->fieldOfView = 62;
    cam->depthTextureMode = DepthTextureMode::Depth;
    cam->fogStart = 18;
    cam->fogEnd = 70;
    auto* sun = sc.createObject("Sun");
    sun->transform().setEulerAngles(Vec3(50, -30, 0));
    sun->addComponent<DirectionalLight>();

    auto* ground = sc.createObject("Ground");
    ground->transform().setPosition(Vec3(0, -0.02f, 0));
    ground->transform().setLocalScale(Vec3(6, 1, 6));
    auto* gm = lxtest::meshOn(ground, MeshShape::Plane, Color(0.44f, 0.71f, 0.41f));
    gm->castShadows = false;
    gm->glossiness = 0;
    auto* field = sc.createObject("Field");
    field->transform().setLocalScale(Vec3(1.6f, 1, 1.4f));
    auto* fm = lxtest::meshOn(field, MeshShape::Plane, Color(0.62f, 0.8f, 0.56f));
    fm->castShadows = false;
    fm->glossiness = 0;

    // A 10 x 8 field at 1.5 spacing; a few cubes knocked loose lie tilted.
    const char* letters = "APPLEGYCLE";
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 10; ++col) {
            Vec3 p(-6.75f + 1.5f * float(col), 0.5f, -4.5f + 1.5f * float(row));
            Vec3 turn(0);
            if ((row * 10 + col) % 13 == 5) turn = Vec3(0, 25.0f + float(col) * 7, 0);
            letterCube(sc, p, letters[(row * 3 + col) % 10], turn);
        }
    board(sc, Vec3(-1.5f, 0.1f, 9), Color(0.2f, 0.45f, 0.95f));
    board(sc, Vec3(-1.5f, 0.1f, 11), Color(0.92f, 0.25f, 0.25f));
    board(sc, Vec3(-1.5f, 0.1f, 13), Color(0.6f, 0.3f, 0.9f));

    Color colours[] = {Color(0.2f, 0.45f, 0.95f), Color(0.92f, 0.25f, 0.25f), Color(0.6f, 0.3f, 0.9f)};
    for (int r = 0; r < 3; ++r) {
        auto* runner = lxtest::addRunner(sc, Vec3(-3 + 3 * float(r), 0, -7.5f), colours[r]);
        runner->transform().setEulerAngles(Vec3(0, -20.0f + 20.0f * float(r), 0));
        if (r == 0) {
            auto* ring = runner->addComponent<GroundMarker>();
            ring->radius = 1.0f;
        }
    }
    // The player's stack of three on its back.
    for (int k = 0; k < 3; ++k)
        letterCube(sc, Vec3(-3.1f, 2.2f + 0.8f * float(k), -8.0f), "APE"[k], Vec3(0, 8.0f * float(k), 0))
            ->transform()
            .setLocalScale(Vec3(0.75f));

    // The HUD: the question on a dark panel with its picture, and the points.
    auto* canvasGo = sc.createObject("Canvas");
    canvasGo->addComponent<Canvas>();
    using lxtest::uiChild;
    auto* panel = uiChild(sc, canvasGo, Vec2(0, 1), Vec2(1, 1), Vec2(-40, 200), Vec2(0, -130));
    panel->addComponent<lx::Image>()->color = Color(0.1f, 0.2f, 0.15f, 0.75f);
    auto* q = uiChild(sc, panel, Vec2(0, 0), Vec2(1, 1), Vec2(-260, -20), Vec2(110, 0));
    auto* question = q->addComponent<Text>();
    question->text = "Which red fruit grows on trees?";
    question->fontSize = 44;
    question->color = Color::white();
    auto* pic = uiChild(sc, panel, Vec2(0, 0.5f), Vec2(0, 0.5f), Vec2(150, 150), Vec2(110, 0));
    auto* img = pic->addComponent<lx::Image>();
    img->picture.path = "emoji:\xF0\x9F\x8D\x8E";
    img->preserveAspect = true;
    auto* points = uiChild(sc, canvasGo, Vec2(1, 1), Vec2(1, 1), Vec2(200, 90), Vec2(-130, -320));
    points->addComponent<lx::Image>()->color = Color(0.1f, 0.2f, 0.15f, 0.6f);
    auto* pt = uiChild(sc, points, Vec2(0), Vec2(1), Vec2(0), Vec2(0))->addComponent<Text>();
    pt->text = "40";
    pt->fontSize = 60;
    pt->color = Color(1, 0.85f, 0.2f);
}

render::Image loadPng(const std::string& file) {
    render::Image img;
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return img;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.rgba.resize(size_t(img.width) * size_t(img.height) * 4);
    for (int y = 0; y < img.height; ++y)
        std::memcpy(img.rgba.data() + size_t(y) * size_t(img.width) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(img.width) * 4);
    SDL_FreeSurface(rgba);
    return img;
}

// Peak signal to noise ratio of the colour channels, in dB (infinite for equal pictures).
double psnr(const render::Image& a, const render::Image& b) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c, ++n) {
            double d = double(a.rgba[i + c]) - double(b.rgba[i + c]);
            sum += d * d;
        }
    if (sum == 0) return INFINITY;
    return 10.0 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

} // namespace

TEST(ReferenceFrame, AStandardRoundLooksAsItDidBeforeTheShadersWereMadeCheaper) {
    lxtest::TestWorld tw;
    buildRound(tw.scene());
    // Three frames: the later ones read the last frame's depth, as a running round does.
    auto frame = lxtest::render(tw.world(), kWidth, kHeight, 3);
    const char* write = std::getenv("LEXIRUN_WRITE_REFERENCE");
    if (write && std::string(write) == "1") {
        ASSERT_TRUE(render::savePng(frame.image, kReference));
        GTEST_SKIP() << "wrote " << kReference;
    }
    render::Image reference = loadPng(kReference);
    ASSERT_EQ(reference.width, kWidth) << "cannot read " << kReference;
    ASSERT_EQ(reference.height, kHeight);
    double db = psnr(frame.image, reference);
    if (db < 35 || std::getenv("LEXIRUN_REFERENCE_DIFF")) {
        frame.save("reference-frame");
        // Where they differ, eight times brighter than the difference itself.
        lxtest::Frame diff{frame.image};
        for (size_t i = 0; i < diff.image.rgba.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                diff.image.rgba[i + c] = uint8_t(
                    std::min(255, 8 * std::abs(int(frame.image.rgba[i + c]) - int(reference.rgba[i + c]))));
        diff.save("reference-diff");
    }
    EXPECT_GE(db, 35.0) << "the frame differs from the reference (see /tmp/lexirun-reference-frame.png and "
                           "/tmp/lexirun-reference-diff.png)";
    RecordProperty("psnr_db", std::to_string(db));
    std::printf("PSNR against the reference: %.1f dB\n", db);
}
