// A first-round hint is one short line along the bottom of the screen, on a small phone as on a
// desktop window: a hint broken over two lines reads as two messages.
#include "tests/render/RenderFixture.h"
#include "tests/support/TestWorld.h"

#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"
#include "platform/text/Unicode.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/RoundHints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace lx;

TEST(HintLines, EveryHintFitsOnOneLineInItsBannerAtPhoneAndDesktopSizes) {
    for (auto [w, h] : {std::pair{360, 640}, {405, 720}, {720, 1280}, {1080, 1920}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        lxtest::TestWorld tw;
        render::ensureContext();
        render::setScreenSize(tw.world(), w, h);
        tw.boot();
        tw.step();
        auto* hints = tw.scene().findObjectOfType<Code::RoundHints>();
        ASSERT_TRUE(hints && hints->hintText && hints->hintPanel);
        Text& text = *hints->hintText;
        auto* rt = text.getComponent<RectTransform>();
        ASSERT_TRUE(rt && rt->canvas());
        hints->hintPanel->setActive(true);
        tw.step();
        const Rect box = rt->screenRect();
        auto& atlas = render::Renderer::atlas();
        const float scale =
            text.fontSize * rt->canvas()->scaleFactor() * rt->inheritedScale().y / atlas.basePixels();
        for (const std::string& words : {hints->pickupHint, hints->trashHint, hints->fullHint}) {
            ASSERT_FALSE(words.empty());
            auto glyphs =
                atlas.layout(words, render::HAlign::Center, render::VAlign::Middle, box.size.x / scale);
            std::set<float> lines;
            for (auto& g : glyphs)
                lines.insert(std::round(g.min.y));
            EXPECT_EQ(lines.size(), 1u) << "\"" << words << "\" wraps";
            EXPECT_LE(atlas.lineWidth(lx::text::toCodePoints(words)) * scale, box.size.x)
                << "\"" << words << "\" runs out of its banner";
            // And still big enough to read at a glance on a phone.
            EXPECT_GE(text.fontSize * rt->canvas()->scaleFactor(), 14.0f) << "\"" << words << "\"";
        }
    }
}
