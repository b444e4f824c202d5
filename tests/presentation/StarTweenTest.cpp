/*
 * Plays the star entrance tweens in a test world and checks colour, scale, rotation and the
 * sparkle child's active flag at chosen moments. A test builds the star, adds a tween component
 * with the settings it needs, and then calls begin(), so the first frame already sees those
 * settings. Later advance() and step() calls count from that frame. Timed changes are bracketed by
 * a check just before and one just after, so a shifted delay fails on one side.
 */
#include "tests/support/TestWorld.h"

#include "platform/effects/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/StarExtraTween.h"
#include "presentation/StarTween.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {
// One frame is about 7 ms, so a 20 ms bracket such as 0.19 to 0.21 s spans nearly three frames.
constexpr float kDt = 1.0f / 140.0f;

struct StarTest : ::testing::Test {
    lxtest::TestWorld tw;
    GameObject* star = nullptr;
    Image* image = nullptr;
    Text* label = nullptr;
    GameObject* sparkle = nullptr;
    ParticleSystem* particle = nullptr;
    void build(bool withLabel) {
        star = tw.scene().createObject("Star");
        star->transform().setLocalScale(Vec3(0.3f));
        image = star->addComponent<Image>();
        if (withLabel) label = star->addComponent<Text>();
        sparkle = tw.scene().createObject("Sparkle", &star->transform());
        // Starts inactive, so finding it active later shows that the tween switched it on.
        sparkle->setActive(false);
        particle = sparkle->addComponent<ParticleSystem>();
    }
    // Game time since the star's first activation (its onStart runs in the first frame).
    void begin() { tw.step(1, kDt); }
};

TEST_F(StarTest, DefaultStarFadesInAndGrowsAtOnceThenSwitchesItsParticleOn) {
    build(true);
    auto* st = star->addComponent<StarTween>();
    st->starParticle.reset(particle);
    EXPECT_EQ(image->color.a, 1.0f); // the hide lands on the next tween update
    begin();
    EXPECT_EQ(image->color.a, 0.0f);
    EXPECT_EQ(label->color.a, 0.0f);
    tw.advance(0.1, kDt);
    EXPECT_GT(image->color.a, 0.3f);
    EXPECT_GT(label->color.a, 0.3f);
    EXPECT_GT(star->transform().localScale().x, 0.5f);
    tw.advance(0.09, kDt);
    EXPECT_FALSE(sparkle->activeSelf());
    tw.advance(0.02, kDt);
    EXPECT_TRUE(sparkle->activeSelf());
    EXPECT_EQ(particle->bursts(), 1);
    EXPECT_EQ(star->transform().localScale(), Vec3(1));
    EXPECT_EQ(image->color.a, 1.0f);
    EXPECT_EQ(label->color.a, 1.0f);
}

TEST_F(StarTest, OverallDelayAddsToTheGrowthAndFadeDelays) {
    build(false); // no label: the image animates alone
    auto* st = star->addComponent<StarTween>();
    st->starParticle.reset(particle);
    // The overall delay is added to both others: the fade waits 0.5 + 0 = 0.5 s and the growth 0.5
    // + 0.1 = 0.6 s. The checks at 0.49, 0.51, 0.59 and 0.61 s bracket both starts.
    st->overallDelay = 0.5f;
    st->scaleDelay = 0.1f;
    begin();
    tw.advance(0.49, kDt);
    EXPECT_EQ(image->color.a, 0.0f);
    tw.advance(0.02, kDt);
    EXPECT_GT(image->color.a, 0.0f);
    EXPECT_EQ(star->transform().localScale().x, 0.3f);
    tw.advance(0.08, kDt);
    EXPECT_EQ(star->transform().localScale().x, 0.3f);
    tw.advance(0.02, kDt);
    EXPECT_GT(star->transform().localScale().x, 0.3f);
    EXPECT_FLOAT_EQ(st->scaleDelay, 0.6f);
    EXPECT_FLOAT_EQ(st->fadeDelay, 0.5f);
}

TEST_F(StarTest, UnwiredParticleLogsAnErrorAndTheRestStillRuns) {
    build(true);
    star->addComponent<StarTween>();
    begin();
    tw.advance(0.3, kDt);
    EXPECT_EQ(star->transform().localScale(), Vec3(1));
    EXPECT_EQ(image->color.a, 1.0f);
    // Exactly one line: the missing particle is reported once, not on every frame, and any other
    // logging fails the test too.
    ASSERT_EQ(log::lines().size(), 1u);
    EXPECT_EQ(log::lines()[0].level, LogLevel::Error);
}

TEST_F(StarTest, ExtraStarTiltsSixtyDegreesAndSwingsBackWithoutSquashAtZeroForce) {
    int leftward = 0, rightward = 0;
    for (int run = 0; run < 12; ++run) {
        build(false);
        auto* st = star->addComponent<StarExtraTween>();
        st->starParticle.reset(particle);
        st->rotateDelay = 0.1f;
        begin();
        float widest = 0, smallest = 10, side = 0;
        // Taken while the 0.1 s rotate delay is still running, so it is the untilted pose.
        Quat start = star->transform().localRotation();
        for (int i = 0; i < 70; ++i) {
            tw.step(1, kDt);
            Quat now = star->transform().localRotation();
            // The side is recorded only at a new widest angle, so it ends up as the lean at the
            // peak, not on the swing back. A turn of +60 degrees about z moves the top to x =
            // -0.87, which counts as leftward.
            if (float a = angleBetween(now, start); a > widest) {
                widest = a;
                // Which way the star's top leans: a tilt about its own z axis, to either side.
                Vec3 top = glm::inverse(start) * now * Vec3(0, 1, 0);
                EXPECT_NEAR(top.z, 0, 0.01f);
                side = top.x;
            }
            smallest = std::min(smallest, star->transform().localScale().y);
        }
        (side < 0 ? leftward : rightward)++;
        // The angle is sampled once a frame, so the true peak can fall between two samples.
        EXPECT_NEAR(widest, 60, 0.5f);
        EXPECT_LT(angleBetween(star->transform().localRotation(), start), 0.1f);
        EXPECT_GE(smallest, 0.3f); // only grows: no squash
        EXPECT_EQ(star->transform().localScale(), Vec3(1));
        tw.scene().destroyImmediate(star);
    }
    // A fair coin for the side: twelve runs of the seeded generator lean both ways.
    EXPECT_GT(leftward, 0);
    EXPECT_GT(rightward, 0);
}

TEST_F(StarTest, ExtraStarSquashesAndSpringsBackToItsScale) {
    build(false);
    // At the 0.3 that build() sets, the dip check below would pass without a punch. From full
    // scale, only a squash can bring x or y under 0.99.
    star->transform().setLocalScale(Vec3(1));
    auto* st = star->addComponent<StarExtraTween>();
    st->starParticle.reset(particle);
    st->punchForce = 0.5f;
    st->punchDuration = 0.3f;
    st->punchDelay = 0.3f;
    begin();
    float smallest = 10;
    for (int i = 0; i < 140; ++i) {
        tw.step(1, kDt);
        smallest =
            std::min(smallest, std::min(star->transform().localScale().x, star->transform().localScale().y));
        EXPECT_FLOAT_EQ(star->transform().localScale().z, 1.0f);
    }
    EXPECT_LT(smallest, 0.99f);
    EXPECT_EQ(star->transform().localScale(), Vec3(1));
}

} // namespace
