// The shipped levels on small phones, through 20 s of the computer playing: the interface at the top
// shows nothing of the world, the player's runner and board stay in view, the cubes around the runner
// show letters 12 px tall and the far ones, up to the board at the far end, still read.
#include "tests/render/RenderFixture.h"
#include "tests/support/TestWorld.h"

#include "characters/Autoplay.h"
#include "characters/UserController.h"
#include "flow/OrvixEvents.h"
#include "flow/UserData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/CameraRig.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Renderer.h"
#include "platform/services/SaveStore.h"
#include "platform/ui/RectTransform.h"
#include "presentation/ReadableLetter.h"
#include "puzzle/LetterArea.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/WordArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

using namespace lx;

namespace {

// Capital height over line height of the game's font (DejaVu Sans Bold: caps 0.729 em, the line
// from ascent to descent 1.164 em): a cube's letter is this share of its label's font size tall.
constexpr float kCapShare = 0.729f / 1.164f;

// Screen height in pixels of the letter a cube shows, or NaN when its middle is off the world's view.
float letterPixels(const Camera& cam, const Code::ReadableLetter& r, float viewTop, int w, int h) {
    const TextMesh* label = r.shown();
    if (!label) return std::nanf("");
    const Transform& t = label->transform();
    const float half = 0.5f * kCapShare * label->fontSize;
    Vec3 up = Vec3(t.localToWorld() * Vec4(0, half, 0, 0));
    Vec3 mid = cam.worldToScreenPoint(t.position());
    if (mid.z <= 0 || mid.x < 0 || mid.x > float(w) || mid.y < 0 || mid.y > viewTop * float(h))
        return std::nanf("");
    Vec3 a = cam.worldToScreenPoint(t.position() + up), b = cam.worldToScreenPoint(t.position() - up);
    return glm::length(Vec2(a) - Vec2(b));
}

// Cubes within this distance of the player's runner, seen from above, are the ones it reaches next:
// their letters read at full size. Farther ones, towards the board at the far end, look smaller in
// perspective and need only stay legible.
constexpr float kNearRunner = 8;
constexpr float kNearLetter = 12, kFarLetter = 9;

// Smallest letter on screen (of the cubes within `within` metres of `around` when given), with the
// cube it is on.
std::pair<float, std::string> smallestLetter(Scene& scene, int w, int h, bool stacked = false,
                                             const Transform* around = nullptr, float within = 0) {
    Camera* cam = Camera::main();
    auto* rig = scene.findObjectOfType<CameraRig>();
    std::pair<float, std::string> least{std::numeric_limits<float>::infinity(), ""};
    for (auto* r : scene.findObjectsOfType<Code::ReadableLetter>()) {
        // A cube on a stack shows its letter on a side, under the cube above; that is measured apart.
        auto* block = r->getComponent<Code::LetterBlock>();
        if (block && block->stacked != stacked) continue;
        // A cube that went over the field's edge falls out of play; it is not read.
        if (r->transform().position().y < -1.0f) continue;
        if (around) {
            Vec3 d = r->transform().position() - around->position();
            if (std::hypot(d.x, d.z) > within) continue;
        }
        float px = letterPixels(*cam, *r, rig ? rig->viewTop : 1.0f, w, h);
        if (px < least.first)
            least = {px, r->gameObject().name() + " scale " + std::to_string(r->transform().lossyScale().x) +
                             " parent " +
                             (r->transform().parent() ? r->transform().parent()->gameObject().name() : "-")};
    }
    return least;
}

// Shown or not (the round may be over), the rectangle the interface keeps for it.
Rect rectOf(Scene& scene, const std::string& path) {
    GameObject* hud = scene.find("HUD");
    Transform* t = hud ? hud->transform().find(path) : nullptr;
    auto* rt = t ? t->gameObject().getComponent<RectTransform>() : nullptr;
    return rt ? rt->screenRect() : Rect{};
}

// Pixels inside the interface element at `path` that differ from the same frame drawn with no camera,
// that is, pixels the world drew there.
int worldPixelsIn(lxtest::TestWorld& tw, const lxtest::Frame& all, const lxtest::Frame& ui,
                  const std::string& path, int w, int h) {
    Rect r = rectOf(tw.scene(), path);
    EXPECT_GT(r.size.x * r.size.y, 100.0f) << path;
    int x0 = std::max(0, int(r.min.x)), x1 = std::min(w, int(std::ceil(r.max().x)));
    int y0 = std::max(0, h - int(std::ceil(r.max().y))), y1 = std::min(h, h - int(r.min.y));
    int differ = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            auto p = all.at(x, y), q = ui.at(x, y);
            differ += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 6;
        }
    return differ;
}

// Plays each of `levels` (numbered as the menu shows them) for 20 s on a W x H screen.
void playOnAPhone(const int W, const int H, const std::vector<int>& levels) {
    const char* const kPanels[] = {"Canvas/InGameUI/Content/QuestionPanel",
                                   "Canvas/InGameUI/Content/PointPanel", "Canvas/InGameUI/Content/RivalText"};
    for (int level : levels) {
        SCOPED_TRACE("level " + std::to_string(level) + " at " + std::to_string(W) + "x" + std::to_string(H));
        lxtest::TestWorld tw;
        render::ensureContext();
        render::setScreenSize(tw.world(), W, H);
        lx::random::seed(3);
        SaveStore::get().save(Orvix::UserData::kKey, Orvix::UserData{level - 1}.ToJson());
        tw.boot();
        Code::Autoplay bot;
        render::OffscreenTarget target(W, H);
        // Drawn only when looked at; otherwise every frame of play would go into the target.
        tw.world().system<render::Renderer>().drawEveryFrame = false;
        Camera* cam = Camera::main();
        ASSERT_TRUE(cam);
        // The world's pixels in each panel: the frame as shown against the same frame with no camera.
        auto checkPanels = [&](const std::string& when) {
            target.draw(tw.world());
            lxtest::Frame all{target.read()};
            cam->setEnabled(false);
            target.draw(tw.world());
            lxtest::Frame ui{target.read()};
            cam->setEnabled(true);
            bool saved = false;
            for (const char* path : kPanels) {
                int differ = worldPixelsIn(tw, all, ui, path, W, H);
                EXPECT_EQ(differ, 0) << path << ": pixels the world drew there " << when;
                if (differ && !saved) {
                    all.save("phone-view-level" + std::to_string(level));
                    saved = true;
                }
            }
            return !saved;
        };
        float nearestEdge = std::numeric_limits<float>::infinity();
        // How far the farthest of the player's board's slots lay outside the world's view, pixels (0
        // while every slot showed), and when.
        float boardOut = 0;
        std::string boardOutWhen;
        float least = std::numeric_limits<float>::infinity(), leastNear = least;
        std::string leastWhere, leastNearWhere;
        bool clear = true;
        int seconds = 0;
        const int frames = 20 * 140;
        for (int i = 1; i <= frames; ++i) {
            tw.step(1);
            bot.step(tw.world());
            // Every second of the round: the widest framing of the round is among these.
            if (i % 140 == 0 && Orvix::OrvixEvents::gameState == GameState::Game) {
                ++seconds;
                const std::string when = " at " + std::to_string(i / 140) + " s";
                auto* runner = tw.scene().findObjectOfType<Code::UserController>();
                ASSERT_TRUE(runner);
                auto [px, where] = smallestLetter(tw.scene(), W, H);
                if (px < least) {
                    least = px;
                    leastWhere = where + when;
                }
                auto [nearPx, nearWhere] =
                    smallestLetter(tw.scene(), W, H, false, &runner->transform(), kNearRunner);
                if (nearPx < leastNear) {
                    leastNear = nearPx;
                    leastNearWhere = nearWhere + when;
                }
                if (clear) clear = checkPanels(when);
                // The player's runner stands clear of the edges of the world's view, its ring and some of
                // the way ahead in sight.
                Vec3 at = cam->worldToScreenPoint(runner->transform().position());
                const float top = tw.scene().findObjectOfType<CameraRig>()->viewTop * float(H);
                nearestEdge = std::min({nearestEdge, at.x, float(W) - at.x, at.y, top - at.y});
                // Every slot of the player's board shows: where to unload and which letters are missing.
                Code::WordArea* board = Code::WordArea::PlayerBoard();
                ASSERT_TRUE(board);
                ASSERT_FALSE(board->slots().empty());
                for (auto& slot : board->slots()) {
                    Vec3 s = cam->worldToScreenPoint(slot->transform().position());
                    float out = s.z <= 0 ? float(H) : std::max({-s.x, s.x - float(W), -s.y, s.y - top, 0.0f});
                    if (out > boardOut) {
                        boardOut = out;
                        boardOutWhen = slot->gameObject().name() + when;
                    }
                }
            }
        }
        EXPECT_GE(nearestEdge, 40.0f) << "the player's runner near the edge of the view";
        EXPECT_GE(seconds, 3) << "the round hardly ran";
        EXPECT_EQ(boardOut, 0.0f) << "the player's board off the view by so many pixels: slot "
                                  << boardOutWhen;
        EXPECT_GE(leastNear, kNearLetter) << "smallest letter near the runner: cube " << leastNearWhere;
        EXPECT_GE(least, kFarLetter) << "smallest letter: cube " << leastWhere;
        // And the last frame, whatever screen it shows.
        if (clear) checkPanels("after 20 s");
    }
}

// Under the sanitizers a frame costs some forty times as much: a few levels run the drawing for memory
// faults, and the optimised build judges every level.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSampleLevels = true;
#else
constexpr bool kSampleLevels = false;
#endif

std::vector<int> shippedLevels() {
    std::vector<int> every;
    int shipped = 0;
    for (auto& f : std::filesystem::directory_iterator(std::string(LEXIRUN_CONTENT_DIR) + "/LevelPrefabs"))
        shipped += f.path().extension() == ".json";
    EXPECT_GE(shipped, 32);
    for (int level = 1; level <= shipped; ++level)
        every.push_back(level);
    return every;
}

} // namespace

TEST(PhoneView, TheInterfaceShowsNoWorldAndThePlayersPiecesAndLettersReadOnEveryLevelAt360x640) {
    auto every = shippedLevels();
    if (kSampleLevels) every = {1, 16, every.back()};
    playOnAPhone(360, 640, every);
}

TEST(PhoneView, TheInterfaceShowsNoWorldAndThePlayersPiecesAndLettersReadOnEveryLevelAt405x720) {
    auto every = shippedLevels();
    // The longest field with two runners and the first long word.
    if (kSampleLevels) every = {1, 19};
    playOnAPhone(405, 720, every);
}
