// Every screen of the game on a small phone (360 x 640): text stands out from what it is drawn on
// (4.5:1, or 3:1 for large text), buttons from what is behind them (3:1), every button and slider is
// at least 44 px across, and a button's label stays on one line inside it, pressed or not.
#include "tests/render/RenderFixture.h"
#include "tests/support/TestWorld.h"

#include "flow/OrvixEvents.h"
#include "platform/core/GameObject.h"
#include "platform/input/Touch.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Renderer.h"
#include "platform/text/Unicode.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "presentation/OrvixControlPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

using namespace lx;

namespace {

constexpr int W = 360, H = 640;

double channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(double r, double g, double b) {
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}
double contrast(double la, double lb) {
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pixel bounds (top-left origin) of a screen rectangle.
struct Box {
    int x0, y0, x1, y1;
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};
Box box(Rect r) {
    return {std::max(0, int(r.min.x)), std::max(0, H - int(r.max().y)), std::min(W, int(r.max().x)),
            std::min(H, H - int(r.min.y))};
}

// The lowest contrast of `color` against the pixels of `under` in the rectangle: outside `hole`, and
// where `only` is given, only where it differs from `under` (where the text's glyphs show). The
// lowest 2% (anti-aliased edges) are left out; 0 when no pixel is judged.
double worstContrast(const lxtest::Frame& under, Rect r, Color color, Box hole = {0, 0, 0, 0},
                     const lxtest::Frame* only = nullptr) {
    const double l = luminance(color.r, color.g, color.b);
    std::vector<double> cs;
    const Box b = box(r);
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            if (hole.contains(x, y)) continue;
            auto p = under.at(x, y);
            if (only) {
                auto q = only->at(x, y);
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) < 24) continue;
            }
            cs.push_back(contrast(l, luminance(p.r / 255.0, p.g / 255.0, p.b / 255.0)));
        }
    if (cs.empty()) return 0;
    std::sort(cs.begin(), cs.end());
    return cs[cs.size() / 50];
}

struct Screen {
    const char* name;
    std::function<void(lxtest::TestWorld&)> reach;
};

void start(lxtest::TestWorld& tw) {
    input::touchDown(5, 180, 560);
    tw.step(1, 1.0f / 60);
    input::touchUp(5, 180, 560);
    tw.advance(3, 1.0f / 60);
}

void end(lxtest::TestWorld& tw, bool won) {
    start(tw);
    auto c = Orvix::DataContainer::Make();
    c->Add("state", won).Add("trueScore", std::int32_t(40)).Add("failScore", std::int32_t(3));
    Orvix::OrvixEvents::EndGame(c);
    tw.advance(4.5, 1.0f / 60);
}

bool shown(const GameObject& g) {
    return g.activeInHierarchy();
}

} // namespace

TEST(ReadableScreens, TextAndButtonsStandOutAndButtonsAreBigEnoughOnEveryScreen) {
    const Screen screens[] = {
        {"menu", [](lxtest::TestWorld&) {}},
        {"round", start},
        {"won", [](lxtest::TestWorld& tw) { end(tw, true); }},
        {"lost", [](lxtest::TestWorld& tw) { end(tw, false); }},
        {"tuning panel",
         [](lxtest::TestWorld& tw) {
             start(tw);
             tw.scene().findObjectOfType<OrvixControlPanel>(true)->TellumPanelClick();
             tw.step(2, 1.0f / 60);
         }},
    };
    std::set<std::string> buttonsSeen;
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        lxtest::TestWorld tw;
        render::ensureContext();
        render::setScreenSize(tw.world(), W, H);
        tw.boot();
        tw.step(2, 1.0f / 60);
        s.reach(tw);
        tw.world().time().timeScale = 0; // the same frame for every picture below
        render::OffscreenTarget target(W, H);
        auto picture = [&] {
            target.draw(tw.world());
            return lxtest::Frame{target.read()};
        };
        for (Canvas* canvas : tw.scene().findObjectsOfType<Canvas>())
            for (Text* t : canvas->getComponentsInChildren<Text>()) {
                // Rows of runner colours are judged with the palette.
                if (!shown(t->gameObject()) || t->text.empty() || t->text.find("<color") != std::string::npos)
                    continue;
                Rect r = t->getComponent<RectTransform>()->screenRect();
                Color c = t->color;
                lxtest::Frame with = picture();
                t->color.a = 0;
                lxtest::Frame under = picture();
                t->color = c;
                // Judged where its glyphs show: text that a panel covers is not seen at all.
                const double worst = worstContrast(under, r, c, {0, 0, 0, 0}, &with);
                if (worst == 0) continue;
                // Large text: 14 pt bold (18.67 px) and up; the game's font is bold throughout.
                const bool large = t->fontSize * canvas->scaleFactor() >= 18.67f;
                EXPECT_GE(worst, large ? 3.0 : 4.5)
                    << "\"" << t->text << "\" (" << t->gameObject().name() << ")";
            }
        for (Button* b : tw.scene().findObjectsOfType<Button>()) {
            Rect r = b->getComponent<RectTransform>()->screenRect();
            const std::string name = b->gameObject().name();
            buttonsSeen.insert(name);
            EXPECT_GE(std::min(r.size.x, r.size.y), 44.0f) << name << " is too small to hit";
            auto* im = b->getComponent<Image>();
            if (im && im->picture.empty()) {
                Color c = im->color;
                im->color.a = 0;
                lxtest::Frame under = picture();
                im->color = c;
                // Judged around the button, where it meets what is behind it.
                Rect ring{r.min - Vec2(4), r.size + Vec2(8)};
                EXPECT_GE(worstContrast(under, ring, c, box(r)), 3.0) << name << " against what is behind it";
            }
            // Its label on one line and inside it, as it is and while held down (shrunk).
            for (float pressed : {1.0f, 0.9f}) {
                b->transform().setLocalScale(Vec3(pressed));
                for (Text* t : b->getComponentsInChildren<Text>()) {
                    Rect lr = t->getComponent<RectTransform>()->screenRect();
                    auto& atlas = render::Renderer::atlas();
                    float scale = t->fontSize * b->getComponent<RectTransform>()->canvas()->scaleFactor() *
                                  t->getComponent<RectTransform>()->inheritedScale().y / atlas.basePixels();
                    auto glyphs = atlas.layout(t->text, render::HAlign::Center, render::VAlign::Middle,
                                               lr.size.x / scale);
                    std::set<float> lines;
                    float widest = 0;
                    for (auto& g : glyphs) {
                        lines.insert(std::round(g.min.y));
                        widest = std::max(widest, g.max.x);
                    }
                    EXPECT_EQ(lines.size(), 1u) << "\"" << t->text << "\" wraps, scale " << pressed;
                    EXPECT_LE(atlas.lineWidth(lx::text::toCodePoints(t->text)) * scale, lr.size.x)
                        << "\"" << t->text << "\" runs out of its button, scale " << pressed;
                    if (!shown(t->gameObject()) || t->text.empty()) continue;
                    // As drawn: the label's pixels (where the frame changes without it) stay inside
                    // the button and make one line.
                    lxtest::Frame with = picture();
                    const float alpha = t->color.a;
                    t->color.a = 0;
                    lxtest::Frame without = picture();
                    t->color.a = alpha;
                    const Box inside = box(b->getComponent<RectTransform>()->screenRect());
                    int top = H, bottom = -1, outside = 0;
                    for (int y = 0; y < H; ++y)
                        for (int x = 0; x < W; ++x) {
                            auto p = with.at(x, y), q = without.at(x, y);
                            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) < 24)
                                continue;
                            top = std::min(top, y);
                            bottom = std::max(bottom, y);
                            outside += !inside.contains(x, y);
                        }
                    ASSERT_GE(bottom, top) << "\"" << t->text << "\" drew nothing";
                    EXPECT_EQ(outside, 0)
                        << "\"" << t->text << "\" drawn outside its button, scale " << pressed;
                    // One line of capitals is about 0.73 of the font's size tall; two would be over 1.7.
                    const float fontPixels = t->fontSize *
                                             b->getComponent<RectTransform>()->canvas()->scaleFactor() *
                                             t->getComponent<RectTransform>()->inheritedScale().y;
                    EXPECT_LT(float(bottom - top + 1), 1.3f * fontPixels)
                        << "\"" << t->text << "\" drawn on more than one line, scale " << pressed;
                }
            }
            b->transform().setLocalScale(Vec3(1));
        }
        for (Slider* sl : tw.scene().findObjectsOfType<Slider>()) {
            Rect r = sl->getComponent<RectTransform>()->screenRect();
            EXPECT_GE(r.size.y, 44.0f) << sl->gameObject().name() << " is too thin to drag";
        }
    }
    for (const char* must : {"NextLevelButton", "RetryButton", "MuteButton", "TuningButton", "CloseButton"})
        EXPECT_TRUE(buttonsSeen.count(must)) << must << " was judged";
}
