/*
 * Plays feedback effects on a test world and checks what they do to scale, colour, particles,
 * active state and sound. The fixture replaces the audio backend with one that records cues and
 * gains, so sounds can be compared as lists. Time moves only through tw.advance, which lets a test
 * look at an effect before, during and after its delay or duration. Calls to play, advance and
 * reset therefore depend on their order.
 */
#include "tests/support/TestWorld.h"

#include "platform/effects/ParticleSystem.h"
#include "platform/feedback/FeedbackPlayer.h"
#include "platform/services/Audio.h"
#include "platform/ui/MaterialColor.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

struct FeedbackTest : ::testing::Test {
    lxtest::TestWorld tw;
    std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>();
    // Before "::" only namespaces and types are looked up, so audio::setBackend is the library
    // function even though the member of the same name is its argument.
    FeedbackTest() { audio::setBackend(audio); }
    ~FeedbackTest() override { audio::setBackend(nullptr); }
};

TEST_F(FeedbackTest, BundlePlaysEveryEffectAndResetPutsTheTargetsBack) {
    GameObject* cube = tw.scene().createObject("Cube");
    auto* mat = cube->addComponent<MaterialColor>();
    mat->color = Color(0, 0, 1, 1);
    GameObject* sparks = tw.scene().createObject("Sparks", &cube->transform());
    auto* ps = sparks->addComponent<ParticleSystem>();
    // Otherwise the system could burst by itself, and the count below is meant to show the
    // player's work.
    ps->playOnEnable = false;
    GameObject* glow = tw.scene().createObject("Glow", &cube->transform());
    glow->setActive(false);

    auto* fb = cube->addComponent<FeedbackPlayer>();
    FeedbackEffect punch;
    punch.kind = FeedbackKind::ScalePunch;
    punch.duration = 0.2f;
    FeedbackEffect flash;
    flash.kind = FeedbackKind::ColorFlash;
    flash.color = Color(1, 1, 1, 1);
    flash.duration = 0.2f;
    FeedbackEffect burst;
    burst.kind = FeedbackKind::Particles;
    FeedbackEffect sound;
    sound.kind = FeedbackKind::Sound;
    sound.cue = "pop";
    sound.delay = 0.1f;
    FeedbackEffect show;
    show.kind = FeedbackKind::SetActive;
    show.target.reset(glow);
    show.active = true;
    fb->effects = {punch, flash, burst, sound, show};

    int bursts = ps->bursts();
    fb->play();
    EXPECT_TRUE(glow->activeSelf());
    EXPECT_EQ(ps->bursts(), bursts + 1);
    EXPECT_TRUE(audio->played.empty()); // after its delay
    // Half of the 0.2 s punch and flash, so both are well away from their resting values.
    tw.advance(0.1);
    EXPECT_GT(cube->transform().localScale().x, 1.05f);
    EXPECT_GT(mat->color.r, 0.5f);
    // The cue is due at 0.1 s; going on to 0.12 keeps the check off the exact edge.
    tw.advance(0.02);
    EXPECT_EQ(audio->played, std::vector<std::string>{"pop"});
    tw.advance(0.2);
    EXPECT_EQ(cube->transform().localScale(), Vec3(1));
    EXPECT_EQ(mat->color, Color(0, 0, 1, 1));

    fb->play();
    tw.advance(0.05);
    // At 0.05 s the punch and flash are running and the cue is still waiting. The glow was left on
    // by the first play, yet reset switches it off again.
    fb->reset();
    EXPECT_EQ(cube->transform().localScale(), Vec3(1));
    EXPECT_EQ(mat->color, Color(0, 0, 1, 1));
    EXPECT_FALSE(glow->activeSelf());
    tw.advance(0.2);
    EXPECT_EQ(audio->played.size(), 1u); // the pending cue went with the reset
}

TEST_F(FeedbackTest, ReplayingAPunchNeverDriftsTheScale) {
    GameObject* g = tw.scene().createObject("G");
    auto* fb = g->addComponent<FeedbackPlayer>();
    FeedbackEffect punch;
    punch.amount = Vec3(0.5f);
    punch.duration = 0.3f;
    fb->effects = {punch};
    // Each play starts 0.05 s into a punch of 0.3 s, while the scale is off its rest value. Taking
    // the current scale as the new base would add up over five plays and never return to 1.
    for (int i = 0; i < 5; ++i) {
        fb->play();
        tw.advance(0.05);
    }
    tw.advance(0.5);
    EXPECT_EQ(g->transform().localScale(), Vec3(1));
}

TEST_F(FeedbackTest, ParticlesBurstWhenTheirObjectIsSwitchedOnAndDieAfterTheirLifetime) {
    GameObject* g = tw.scene().createObject("Fx");
    // Switched off before the system is added, so the burst waits until its count and lifetime are
    // set.
    g->setActive(false);
    auto* ps = g->addComponent<ParticleSystem>();
    ps->burstCount = 12;
    ps->lifetime = 0.5f;
    EXPECT_EQ(ps->bursts(), 0);
    g->setActive(true);
    EXPECT_EQ(ps->particles().size(), 12u);
    tw.advance(0.25);
    EXPECT_LT(ps->particles()[0].color.a, 0.75f);
    // 0.55 s in total, just past the lifetime of 0.5.
    tw.advance(0.3);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(FeedbackTest, ASoundWithAPlaceSoundsOnlyThereAndItsZoneScalesIt) {
    GameObject* slot = tw.scene().createObject("Board_player");
    GameObject* trash = tw.scene().createObject("Trash_player");
    GameObject* cube = tw.scene().createObject("Cube");
    auto* fb = cube->addComponent<FeedbackPlayer>();
    FeedbackEffect right, wrong;
    right.kind = wrong.kind = FeedbackKind::Sound;
    right.cue = "slot";
    // The start of an object name: the sound plays only while the cube hangs under an object named
    // that way.
    right.under = "Board_";
    wrong.cue = "trash";
    wrong.under = "Trash_";
    wrong.gain = 0.5f;
    fb->effects = {right, wrong};
    trash->addComponent<SoundZone>()->gain = 0.5f; // a rival's pile

    fb->play(); // on the field: neither
    cube->transform().setParent(&trash->transform(), true);
    fb->play();
    cube->transform().setParent(&slot->transform(), true);
    fb->play();
    EXPECT_EQ(audio->played, (std::vector<std::string>{"trash", "slot"}));
    // The gains multiply: 0.5 from the effect times 0.5 from the zone on the trash is 0.25. The
    // slot has no zone and its effect keeps the default, so it plays at 1.
    EXPECT_EQ(audio->gains, (std::vector<float>{0.25f, 1.0f}));
}

} // namespace
