/*
 * Plays tweens in a TestWorld in short fixed frames and checks the values on the way and at the
 * end, along with callbacks, kills, easing and text formatting. The fixture is built anew for each
 * test; make() supplies a target and run() moves the time that drives the tweens. Tweens register
 * themselves in the shared tween::system(), so a count of zero shows that finished or killed ones
 * were released. Values on the way mostly get a tolerance, while end values are mostly compared
 * exactly.
 */
#include "tests/support/TestWorld.h"

#include "platform/core/RichText.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {
// At this rate 0.25 s is 35 frames and 0.1 s is 14, while 0.01 s is little more than one frame,
// which is why checks close to a deadline stay slightly to one side of it.
constexpr float kDt = 1.0f / 140.0f;

struct TweenTest : ::testing::Test {
    lxtest::TestWorld tw;
    GameObject* make(const char* name = "obj") { return tw.scene().createObject(name); }
    // Runs frames until `seconds` of game time passed since the tweens were made.
    void run(double seconds) { tw.advance(seconds, kDt); }
};

TEST_F(TweenTest, SequenceWaitsItsIntervalThenRunsItsCallbackOnce) {
    int calls = 0;
    // The checks fall at 1.99 s and 2.01 s, on either side of the interval; the further second
    // shows that the callback does not repeat.
    tween::sequence().appendInterval(2).appendCallback([&] { ++calls; });
    run(1.99);
    EXPECT_EQ(calls, 0);
    run(0.02);
    EXPECT_EQ(calls, 1);
    run(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tween::system().count(), 0u);
}

TEST_F(TweenTest, SequencePlaysAppendedTweensInTurnAndJoinedOnesTogether) {
    GameObject* a = make("a");
    GameObject* b = make("b");
    std::vector<std::string> order;
    auto s = tween::sequence();
    // append() places a tween after what is already there, and join() starts one together with the
    // last appended. The moves take 0 to 0.5 s and the scale 0.5 to 1 s, so the duration is 1 and
    // not 1.5. Linear easing makes the halfway values easy to predict.
    s.append(tween::moveLocal(a->transform(), Vec3(1, 0, 0), 0.5f).setEase(Ease::Linear));
    s.join(tween::moveLocal(b->transform(), Vec3(0, 1, 0), 0.5f).setEase(Ease::Linear));
    s.append(tween::scale(a->transform(), 2.0f, 0.5f).setEase(Ease::Linear));
    s.appendCallback([&] { order.push_back("end"); });
    s.onComplete([&] { order.push_back("complete"); });
    EXPECT_FLOAT_EQ(s.duration(), 1.0f);
    run(0.25);
    EXPECT_NEAR(a->transform().localPosition().x, 0.5f, 0.02f);
    EXPECT_NEAR(b->transform().localPosition().y, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(a->transform().localScale().x, 1.0f); // not started yet
    run(0.5);
    EXPECT_FLOAT_EQ(a->transform().localPosition().x, 1.0f);
    // At 0.75 s the scale is halfway through its half second, so it stands near 1.5 on the way
    // from 1 to 2.
    EXPECT_NEAR(a->transform().localScale().x, 1.5f, 0.03f);
    run(0.3);
    EXPECT_FLOAT_EQ(a->transform().localScale().x, 2.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"end", "complete"}));
}

TEST_F(TweenTest, JumpPeaksAtItsHeightBetweenHopsAndLandsExactlyOnTheEnd) {
    GameObject* g = make();
    int landed = 0;
    // Two hops share one second, so each takes 0.5 s and the tops fall at 0.25 s and 0.75 s. Along
    // the line x is linear: 4 × 0.25 = 1 at the first top.
    tween::jumpLocal(g->transform(), Vec3(4, 0, 0), 1.5f, 2, 1.0f).setEase(Ease::Linear).onComplete([&] {
        ++landed;
    });
    run(0.25); // top of the first hop
    EXPECT_NEAR(g->transform().localPosition().y, 1.5f, 0.01f);
    EXPECT_NEAR(g->transform().localPosition().x, 1.0f, 0.03f);
    run(0.25); // between the hops it touches the line
    EXPECT_NEAR(g->transform().localPosition().y, 0.0f, 0.05f);
    run(0.25);
    EXPECT_NEAR(g->transform().localPosition().y, 1.5f, 0.01f);
    EXPECT_EQ(landed, 0);
    run(0.26);
    EXPECT_EQ(g->transform().localPosition(), Vec3(4, 0, 0));
    EXPECT_EQ(landed, 1);
}

TEST_F(TweenTest, JumpWithSnappingStaysOnWholeUnits) {
    GameObject* g = make();
    tween::jumpLocal(g->transform(), Vec3(3, 0, 0), 2.0f, 1, 1.0f, true);
    // 100 frames are about 0.71 s of a one-second jump, so all the positions checked are from
    // mid-flight, not the resting end.
    for (int i = 0; i < 100; ++i) {
        tw.step(1, kDt);
        Vec3 p = g->transform().localPosition();
        ASSERT_EQ(p, glm::round(p));
    }
}

TEST_F(TweenTest, PunchPushesOutAndReturnsToTheStartScale) {
    for (int vibrato : {0, 10}) {
        GameObject* g = make();
        g->transform().setLocalScale(Vec3(1.5f));
        float peak = 0;
        bool done = false;
        tween::punchScale(g->transform(), Vec3(0.2f), 0.1f, vibrato, 1).onComplete([&] { done = true; });
        // 20 frames are about 0.14 s, enough for the 0.1 s punch to finish. The scale may reach
        // 1.5 + 0.2 = 1.7 and must then be back at exactly 1.5.
        for (int i = 0; i < 20; ++i) {
            tw.step(1, kDt);
            peak = std::max(peak, g->transform().localScale().x);
        }
        EXPECT_TRUE(done) << vibrato;
        EXPECT_GT(peak, vibrato == 0 ? 1.65f : 1.55f) << vibrato;
        EXPECT_LE(peak, 1.7001f) << vibrato;
        EXPECT_EQ(g->transform().localScale(), Vec3(1.5f)) << vibrato;
    }
}

TEST_F(TweenTest, PunchesOverlappingOnOneTransformEndAtTheScaleTheyStartedFrom) {
    // A board punched on entering and again on leaving its area, 0.1 s apart, and a cube punched
    // while its scale is set under it: each punch takes back only its own push.
    GameObject* g = make();
    g->transform().setLocalScale(Vec3(1));
    tween::punchScale(g->transform(), Vec3(0.15f), 0.25f, 0, 1);
    run(0.1);
    tween::punchScale(g->transform(), Vec3(0.08f), 0.2f, 0, 1);
    run(0.05);
    tween::punchScale(g->transform(), Vec3(0.3f), 0.3f, 10, 1);
    run(0.05);
    // At 0.2 s all three punches are still running: they end at 0.25, 0.3 and 0.45 s. Restoring a
    // remembered scale would lose this growth; taking back their own pushes leaves 1 + 0.5 = 1.5.
    g->transform().setLocalScale(g->transform().localScale() + Vec3(0.5f)); // grown meanwhile
    run(1);
    EXPECT_NEAR(g->transform().localScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(g->transform().localScale().y, 1.5f, 1e-4f);
    EXPECT_EQ(tween::system().count(), 0u);
}

TEST_F(TweenTest, CountersWriteGroupedNumbersLikeTheEndScreen) {
    Text* label = make()->addComponent<Text>();
    tween::counter(*label, 0, 40, 0.5f);
    // Made at once but silent until 0.75 s, a quarter second after the first counter ends. If it
    // wrote during its delay, 40 would show up early and break the rising order.
    tween::counter(*label, 40, 43, 0.5f).setDelay(0.75f);
    std::vector<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        tw.step(1, kDt);
        // Records changes only, so the list can be checked for strictly rising numbers. They stay
        // below 1,000, where no comma cuts std::stoi short.
        if (seen.empty() || seen.back() != label->text) seen.push_back(label->text);
    }
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LT(std::stoi(seen[i - 1]), std::stoi(seen[i]));
    EXPECT_EQ(seen.back(), "43");
    auto at40 = std::find(seen.begin(), seen.end(), "40");
    ASSERT_NE(at40, seen.end());
    // 0 -> 40 counts up without going back, then 41, 42, 43 follow.
    EXPECT_EQ(std::vector<std::string>(at40, seen.end()), (std::vector<std::string>{"40", "41", "42", "43"}));

    tween::counter(*label, 0, 1234567, 0.1f);
    run(0.2);
    EXPECT_EQ(label->text, "1,234,567");
}

TEST(TweenFormat, GroupsThousands) {
    struct Case {
        long long v;
        const char* s;
    } cases[] = {{0, "0"},          {43, "43"},        {999, "999"},         {1000, "1,000"},
                 {12345, "12,345"}, {-1000, "-1,000"}, {-999999, "-999,999"}};
    // The negative cases make sure the sign takes no place in a group of three: -999999 becomes
    // -999,999 with no comma after the minus.
    for (auto& c : cases)
        EXPECT_EQ(tween::groupThousands(c.v), c.s) << c.v;
}

TEST(TweenFormat, VisiblePrefixKeepsTagsWholeAndClosesThem) {
    // With tags understood, W, O, R and D count, giving 4. Without them the tag characters count
    // too: 3 + 2 + 4 + 2 = 11.
    EXPECT_EQ(tween::visibleLength("<b>WO</b>RD", true), 4u);
    EXPECT_EQ(tween::visibleLength("<b>WO</b>RD", false), 11u);
    // The cut falls inside the bold part, so the closing tag is added after the two letters.
    EXPECT_EQ(tween::visiblePrefix("<b>WORD</b>", 2, true), "<b>WO</b>");
    EXPECT_EQ(tween::visiblePrefix("<color=#ff0000>AB</color>C", 3, true), "<color=#ff0000>AB</color>C");
    // A cut just before a tag leaves that tag out, so no empty pair trails the text.
    EXPECT_EQ(tween::visiblePrefix("A<b>B</b>", 1, true), "A");
    EXPECT_EQ(tween::visiblePrefix("1 < 2 > 0", 5, true), "1 < 2"); // not a tag: "< " is plain text
    // These letters take two bytes each in UTF-8, so the length counts characters, and a cut never
    // splits one here.
    EXPECT_EQ(tween::visiblePrefix("ÄÖÜ", 2, true), "ÄÖ");
}

TEST_F(TweenTest, ProgressiveTextTypesTheNewTextOverTheOldOne) {
    Text* label = make()->addComponent<Text>();
    label->text = "????";
    // Three visible letters in one second: 0.34 s is just past one letter and 0.68 s just past
    // two. Tags take no time. Typed letters replace old ones place by place, and the end drops the
    // fourth question mark, which has no new letter over it.
    tween::text(*label, "<b>CAT</b>", 1.0f).setEase(Ease::Linear);
    run(0.34);
    EXPECT_EQ(label->text, "<b>C</b>???");
    run(0.34);
    EXPECT_EQ(label->text, "<b>CA</b>??");
    run(0.4);
    EXPECT_EQ(label->text, "<b>CAT</b>");
}

TEST_F(TweenTest, ProgressiveTextTypesAnUnknownTagAsTextTheWayItIsDrawn) {
    // Only the tags text drawing knows come whole; any other <word> is typed one character at a
    // time and never closed, so nothing appears that the label would then draw literally.
    const std::string end = "<u>A</u><b>B</b>";
    // Nine visible characters, eight from the unknown tag pair with its A and one for B, share 1.8
    // s, so another appears every 0.2 s. The known bold tags arrive whole along with B.
    const std::vector<std::string> typed = {
        "<", "<u", "<u>", "<u>A", "<u>A<", "<u>A</", "<u>A</u", "<u>A</u>", "<u>A</u><b>B</b>"};
    Text* label = make()->addComponent<Text>();
    tween::text(*label, end, 1.8f).setEase(Ease::Linear);
    for (size_t k = 0; k < typed.size(); ++k) {
        run(0.2);
        EXPECT_EQ(label->text, typed[k]) << k;
        // Every character the tween typed is one the label draws.
        std::u32string drawn =
            richtext::strip(std::u32string(label->text.begin(), label->text.end()), nullptr);
        // The widening above turns each byte into one character, which holds because this text is
        // plain ASCII.
        EXPECT_EQ(drawn.size(), tween::visibleLength(label->text, true)) << label->text;
    }
}

TEST_F(TweenTest, ScaledTweensStopAtTimeScaleZeroAndUnscaledOnesGoOn) {
    GameObject* a = make("a");
    GameObject* b = make("b");
    tween::moveLocal(a->transform(), Vec3(1, 0, 0), 0.5f);
    tween::moveLocal(b->transform(), Vec3(1, 0, 0), 0.5f).setUnscaled();
    tw.step(1, kDt);
    float paused = a->transform().localPosition().x;
    tw.world().time().timeScale = 0;
    // A second of frames at time scale 0: the scaled tween must not move at all, while the
    // unscaled one has time to finish its 0.5 s.
    run(1);
    EXPECT_EQ(a->transform().localPosition().x, paused);
    EXPECT_EQ(b->transform().localPosition().x, 1.0f);
    tw.world().time().timeScale = 1;
    run(0.6);
    EXPECT_EQ(a->transform().localPosition().x, 1.0f);
}

TEST_F(TweenTest, DelayedTweenReadsItsStartWhenTheDelayEnds) {
    GameObject* g = make();
    tween::moveLocal(g->transform(), Vec3(10, 0, 0), 1.0f).setDelay(0.5f).setEase(Ease::Linear);
    run(0.25);
    // Moved during the delay, so the tween must start from 6. Half a second after the delay it is
    // at 6 + (10 - 6) / 2 = 8; a start read at creation would give 5.
    g->transform().setLocalPosition(Vec3(6, 0, 0));
    EXPECT_EQ(g->transform().localPosition().x, 6.0f);
    run(0.25 + 0.5);
    EXPECT_NEAR(g->transform().localPosition().x, 8.0f, 0.05f);
}

TEST_F(TweenTest, TweenOnADestroyedTargetStopsQuietly) {
    GameObject* g = make();
    Text* label = make("label")->addComponent<Text>();
    int completed = 0;
    tween::scale(g->transform(), 3.0f, 0.5f).onComplete([&] { ++completed; });
    tween::counter(*label, 0, 100, 0.5f).onComplete([&] { ++completed; });
    run(0.1);
    // Both targets go while their tweens are running. The tweens must disappear without
    // completing, without touching the dead objects and without a log line.
    tw.scene().destroyImmediate(g);
    tw.scene().destroyImmediate(&label->gameObject());
    run(1);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tween::system().count(), 0u);
    EXPECT_TRUE(log::lines().empty());
}

TEST_F(TweenTest, KillByTargetStopsOrCompletesOnlyThatTargetsTweens) {
    GameObject* a = make("a");
    GameObject* b = make("b");
    int doneA = 0, doneB = 0;
    tween::moveLocal(a->transform(), Vec3(5, 0, 0), 1.0f).onComplete([&] { ++doneA; });
    tween::moveLocal(b->transform(), Vec3(5, 0, 0), 1.0f).onComplete([&] { ++doneB; });
    run(0.2);
    // With true the tween jumps to its end and runs its completion callback; without it, as for b
    // below, the target stays where it is and no callback runs. The result is the number of tweens
    // killed.
    EXPECT_EQ(tween::kill(a->transform(), true), 1);
    EXPECT_EQ(a->transform().localPosition().x, 5.0f);
    EXPECT_EQ(doneA, 1);
    Vec3 before = b->transform().localPosition();
    EXPECT_EQ(tween::kill(b->transform()), 1);
    run(0.5);
    EXPECT_EQ(b->transform().localPosition(), before);
    EXPECT_EQ(doneB, 0);
}

TEST_F(TweenTest, RelativeRotationsAddToTheOrientationTheyStartFrom) {
    GameObject* g = make();
    g->transform().setLocalEulerAngles(Vec3(0, 30, 0));
    Quat start = g->transform().localRotation();
    // A snap to +60 about z and a swing back, both after the same delay, end where they began.
    tween::rotateBy(g->transform(), Vec3(0, 0, 60), 0).setDelay(0.1f);
    tween::rotateBy(g->transform(), Vec3(0, 0, -60), 0.2f).setDelay(0.1f).setEase(Ease::OutSine);
    float widest = 0;
    for (int i = 0; i < 60; ++i) {
        tw.step(1, kDt);
        widest = std::max(widest, angleBetween(g->transform().localRotation(), start));
        // The delay of 0.1 s is 14 frames, so the first 13 must still show the starting
        // orientation.
        if (i < 13) {
            ASSERT_LT(angleBetween(g->transform().localRotation(), start), 0.1f) << i;
        }
    }
    // One frame of the swing already takes off about 3.4° (60 × sin(90° / 28)), so coming within
    // half a degree of 60 needs a frame that shows the snap before the swing has moved.
    EXPECT_NEAR(widest, 60, 0.5f);
    EXPECT_LT(angleBetween(g->transform().localRotation(), start), 0.1f);
}

TEST_F(TweenTest, FloatTweenDrivesASetterWithOvershootFromOutBack) {
    float v = 0, peak = 0;
    // The getter supplies the starting value and the setter receives each new one. On the usual
    // OutBack curve an overshoot of 1.7 peaks near 1.10 and one of 4 near 1.38, so the limit of
    // 1.2 tells whether the parameter was used.
    tween::to([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.2f).setEase(Ease::OutBack, 4, 0);
    for (int i = 0; i < 40; ++i) {
        tw.step(1, kDt);
        peak = std::max(peak, v);
    }
    EXPECT_GT(peak, 1.2f); // overshoot 4 is far past the standard 1.7
    EXPECT_EQ(v, 1.0f);
}

TEST(TweenEase, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Relies on the eases being numbered without gaps from 0 to InOutFlash; one added after that
    // would go unchecked.
    for (int e = 0; e <= static_cast<int>(Ease::InOutFlash); ++e) {
        EXPECT_NEAR(ease(static_cast<Ease>(e), 0), 0, 1e-5) << e;
        EXPECT_NEAR(ease(static_cast<Ease>(e), 1), 1, 1e-5) << e;
    }
    // Unset has no curve of its own and must give the same value as the default ease.
    EXPECT_EQ(ease(Ease::Unset, 0.3f), ease(kDefaultEase, 0.3f));
    EXPECT_GT(ease(Ease::OutBack, 0.7f, 4), ease(Ease::OutBack, 0.7f));
    EXPECT_GT(ease(Ease::Flash, 0.33f, 2), 0.9f); // the first flash reaches the end value
}

TEST_F(TweenTest, SceneReloadKillsEveryTween) {
    GameObject* g = make();
    tween::scale(g->transform(), 2.0f, 1.0f);
    tween::delayedCall(0.5f, [] { FAIL() << "ran after the reload"; });
    tw.step(1, kDt);
    // An empty builder, so nothing in the reloaded scene makes tweens and any still counted would
    // be left from before.
    tw.world().setSceneBuilder([](World&, int) {});
    tw.world().loadSceneNow(0);
    EXPECT_EQ(tween::system().count(), 0u);
    // Goes well past the 0.5 s at which the delayed call would have run and failed the test.
    run(1);
}

TEST_F(TweenTest, CallbacksMayStartTweensThatApplyInTheSameUpdate) {
    GameObject* g = make();
    // The point counter's pattern: a punch whose completion snaps the scale to 1.
    g->transform().setLocalScale(Vec3(3));
    tween::punchScale(g->transform(), Vec3(0.2f), 0.05f, 0, 1).onComplete([&] {
        tween::scale(g->transform(), 1.0f, 0);
    });
    // Stops barely a frame after the 0.05 s punch ends, so the zero-length scale made in the
    // callback has to apply almost at once, and the punch's return to 3 must not overwrite it.
    run(0.06);
    EXPECT_EQ(g->transform().localScale(), Vec3(1));
}

} // namespace

namespace {
TEST_F(TweenTest, KillingASequenceWithCompleteRunsTheRestOfItAtOnce) {
    GameObject* g = make();
    std::string calls;
    auto s = tween::sequence();
    s.append(tween::moveLocal(g->transform(), Vec3(2, 0, 0), 1.0f));
    s.appendCallback([&] { calls += "cb"; });
    s.appendInterval(5);
    s.onComplete([&] { calls += "+done"; });
    run(0.1);
    // Killed at 0.1 s of a sequence lasting 6 s. Completing it puts the move at its end, runs the
    // callback still ahead, skips the 5 s interval and runs the completion callback last.
    s.kill(true);
    EXPECT_EQ(g->transform().localPosition(), Vec3(2, 0, 0));
    EXPECT_EQ(calls, "cb+done");
    EXPECT_EQ(tween::system().count(), 0u);
}
} // namespace
