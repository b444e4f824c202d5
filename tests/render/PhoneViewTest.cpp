// The shipped levels on small phones, after 20 s of the computer playing: the interface at the top
// shows nothing of the world, and every cube's letter on screen is big enough to read.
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
#include "puzzle/LetterBlock.h"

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

// Smallest letter on screen, with the cube it is on.
std::pair<float, std::string> smallestLetter(Scene& scene, int w, int h, bool stacked = false) {
    Camera* cam = Camera::main();
    auto* rig = scene.findObjectOfType<CameraRig>();
    std::pair<float, std::string> least{std::numeric_limits<float>::infinity(), ""};
    for (auto* r : scene.findObjectsOfType<Code::ReadableLetter>()) {
        // A cube on a stack shows its letter on a side, under the cube above; that is measured apart.
        auto* block = r->getComponent<Code::LetterBlock>();
        if (block && block->stacked != stacked) continue;
        // A cube that went over the field's edge falls out of play; it is not read.
        if (r->transform().position().y < -1.0f) continue;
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
        float least = std::numeric_limits<float>::infinity();
        std::string leastWhere;
        bool clear = true;
        int seconds = 0;
        const int frames = 20 * 140;
        for (int i = 1; i <= frames; ++i) {
            tw.step(1);
            bot.step(tw.world());
            // Every second of the round: the widest framing of the round is among these.
            if (i % 140 == 0 && Orvix::OrvixEvents::gameState == GameState::Game) {
                ++seconds;
                auto [px, where] = smallestLetter(tw.scene(), W, H);
                if (px < least) {
                    least = px;
                    leastWhere = where + " at " + std::to_string(i / 140) + " s";
                }
                if (clear) clear = checkPanels("at " + std::to_string(i / 140) + " s");
                // The player's runner stands clear of the edges of the world's view, its ring and some of
                // the way ahead in sight.
                auto* runner = tw.scene().findObjectOfType<Code::UserController>();
                ASSERT_TRUE(runner);
                Vec3 at = cam->worldToScreenPoint(runner->transform().position());
                const float top = tw.scene().findObjectOfType<CameraRig>()->viewTop * float(H);
                nearestEdge = std::min({nearestEdge, at.x, float(W) - at.x, at.y, top - at.y});
            }
        }
        EXPECT_GE(nearestEdge, 40.0f) << "the player's runner near the edge of the view";
        EXPECT_GE(seconds, 3) << "the round hardly ran";
        EXPECT_GE(least, 12.0f) << "smallest letter: cube " << leastWhere;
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

} // namespace

TEST(PhoneView, TheInterfaceShowsNoWorldAndEveryLetterReadsOnEveryLevelAt360x640) {
    std::vector<int> every;
    int shipped = 0;
    for (auto& f : std::filesystem::directory_iterator(std::string(LEXIRUN_CONTENT_DIR) + "/LevelPrefabs"))
        shipped += f.path().extension() == ".json";
    ASSERT_GE(shipped, 32);
    for (int level = 1; level <= shipped; ++level)
        every.push_back(level);
    if (kSampleLevels) every = {1, 16, shipped};
    playOnAPhone(360, 640, every);
}

TEST(PhoneView, TheInterfaceShowsNoWorldAndEveryLetterReadsAt405x720) {
    // The first, the first with three runners, the first long word, the first with four runners,
    // the longest word, and the last.
    if (kSampleLevels)
        playOnAPhone(405, 720, {8, 19});
    else
        playOnAPhone(405, 720, {1, 8, 12, 16, 19, 24, 32});
}
