#include "tests/support/TestWorld.h"

#include "characters/Autoplay.h"
#include "flow/OrvixEvents.h"
#include "platform/core/Random.h"
#include "platform/services/Audio.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "presentation/SoundCue.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/Trash.h"
#include "puzzle/WordArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

struct Heard {
    std::shared_ptr<lx::RecordingAudio> audio = std::make_shared<lx::RecordingAudio>();
    bool win = false;
    bool ended = false;
};

// A round played by the bot through the shipped content, then the end screen until its stars.
Heard playAndListen(uint64_t seed) {
    Heard h;
    lxtest::TestWorld tw;
    lx::audio::music("");
    lx::audio::setBackend(h.audio);
    lx::random::seed(seed);
    tw.boot();
    Code::Autoplay bot;
    bot.onRound = [&](const Code::RoundResult& r) { h.win = r.win, h.ended = true; };
    for (int frame = 0; frame < 140 * 120 && !h.ended; ++frame) {
        tw.step();
        bot.step(tw.world());
    }
    tw.advance(5.0);
    lx::audio::setBackend(nullptr);
    return h;
}

size_t count(const std::vector<std::string>& v, const std::string& s) {
    return size_t(std::count(v.begin(), v.end(), s));
}

} // namespace

TEST(RoundSound, ARoundSoundsItsPickUpsDeliveriesEndAndMusicWithTheRivalsSofter) {
    Heard h = playAndListen(2024);
    ASSERT_TRUE(h.ended);
    const auto& played = h.audio->played;
    EXPECT_GT(count(played, "pickup"), 3u);
    EXPECT_GT(count(played, "slot"), 2u) << "right letters into slots";
    EXPECT_EQ(count(played, "complete"), h.win ? 1u : 0u) << "the player's chime for the player's board only";
    EXPECT_EQ(count(played, "rival"), h.win ? 0u : 1u);
    EXPECT_EQ(count(played, h.win ? "win" : "fail"), 1u);
    EXPECT_EQ(count(played, h.win ? "fail" : "win"), 0u);
    if (h.win) {
        EXPECT_EQ(count(played, "star1") + count(played, "star2") + count(played, "star3"), 3u);
    }
    // The player's pick-ups at full gain, the rivals' softer.
    std::map<float, int> pickupGains;
    for (size_t i = 0; i < played.size(); ++i)
        if (played[i] == "pickup") ++pickupGains[h.audio->gains[i]];
    ASSERT_EQ(pickupGains.size(), 2u);
    EXPECT_LT(pickupGains.begin()->first, 0.5f);
    EXPECT_EQ(pickupGains.rbegin()->first, 1.0f);
    // Menu music, then play music (on, softly, under the fanfare), then the end screen's own; never
    // a stop in between.
    const auto& tracks = h.audio->tracks;
    ASSERT_GE(tracks.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(tracks.end() - 3, tracks.end()),
              (std::vector<std::string>{"menu", "play", "end"}));
    EXPECT_EQ(count(tracks, ""), 0u);
}

// A rival fills its board: a plain, soft cue instead of the player's chime, the play music sinks
// under the fanfare and rises again with the end screen's track.
TEST(RoundSound, ALostRoundSoundsTheRivalsCueSoftlyAndTheMusicDucksInsteadOfStopping) {
    auto audio = std::make_shared<lx::RecordingAudio>();
    lxtest::TestWorld tw;
    lx::audio::music("");
    lx::audio::setBackend(audio);
    tw.boot();
    tw.step();
    Orvix::OrvixEvents::StartGame(Orvix::DataContainer::Make());
    tw.advance(1.0);
    EXPECT_EQ(lx::audio::musicLevel(), 1.0f);
    auto lost = Orvix::DataContainer::Make();
    lost->Add("state", false).Add("trueScore", std::int32_t(30)).Add("failScore", std::int32_t(2));
    Orvix::OrvixEvents::EndGame(lost);
    tw.advance(0.5);
    EXPECT_EQ(count(audio->played, "complete"), 0u);
    ASSERT_EQ(count(audio->played, "rival"), 1u);
    auto at = std::find(audio->played.begin(), audio->played.end(), "rival");
    EXPECT_LT(audio->gains[size_t(at - audio->played.begin())], 0.8f);
    EXPECT_EQ(lx::audio::currentMusic(), "play");
    EXPECT_LT(lx::audio::musicLevel(), 0.5f);
    tw.advance(4.0);
    EXPECT_EQ(count(audio->played, "fail"), 1u);
    EXPECT_EQ(lx::audio::currentMusic(), "end");
    EXPECT_EQ(lx::audio::musicLevel(), 1.0f);
    EXPECT_EQ(count(audio->tracks, ""), 0u);
    lx::audio::setBackend(nullptr);
}

TEST(RoundSound, TheSpeakerButtonTogglesMuteAndShowsWhichItIs) {
    lxtest::TestWorld tw;
    lx::audio::setMuted(false);
    tw.boot();
    tw.step();
    auto* mute = tw.scene().findObjectOfType<Code::MuteButton>();
    ASSERT_NE(mute, nullptr) << "the base scene has a speaker button";
    auto* button = mute->getComponent<lx::Button>();
    auto* image = mute->getComponent<lx::Image>();
    ASSERT_TRUE(button && image);
    const lx::Picture on = image->picture;
    button->click();
    tw.step();
    EXPECT_TRUE(lx::audio::muted());
    EXPECT_NE(image->picture, on);
    // The M key and the button share one state: a change elsewhere shows on the button too.
    lx::audio::setMuted(false);
    tw.step();
    EXPECT_EQ(image->picture, on);
}

// Cubes delivered the game's way to each board of the shipped first level: a right letter rings in
// its slot, a wrong one thuds on the trash, and the rival's board sounds softer.
TEST(RoundSound, DeliveriesRingInASlotAndThudOnTheTrashSofterOnTheRivalsBoard) {
    auto audio = std::make_shared<lx::RecordingAudio>();
    lxtest::TestWorld tw;
    lx::audio::setBackend(audio);
    tw.boot();
    tw.step();
    struct Case {
        const char* board;
        bool right;
        const char* cue;
        bool soft;
    };
    for (const Case& c : std::vector<Case>{{"player", true, "slot", false},
                                           {"player", false, "trash", false},
                                           {"enemy", true, "slot", true},
                                           {"enemy", false, "trash", true}}) {
        Code::WordArea* area = nullptr;
        for (auto* a : tw.scene().findObjectsOfType<Code::WordArea>())
            if (a->playerName == c.board) area = a;
        ASSERT_NE(area, nullptr) << c.board;
        Code::LetterBlock* cube = nullptr;
        for (auto* b : tw.scene().findObjectsOfType<Code::LetterBlock>()) {
            bool needed = area->targetWord.find(b->letter) != std::string::npos;
            bool onField =
                !b->getComponentInParent<Code::WordArea>() && !b->getComponentInParent<Code::Trash>();
            if (needed == c.right && onField) cube = b;
        }
        ASSERT_NE(cube, nullptr) << c.board << (c.right ? " right" : " wrong");
        audio->played.clear();
        audio->gains.clear();
        area->FillLetterArea(cube);
        tw.advance(0.7);
        auto at = std::find(audio->played.begin(), audio->played.end(), c.cue);
        ASSERT_NE(at, audio->played.end()) << c.board << " " << c.cue;
        float gain = audio->gains[size_t(at - audio->played.begin())];
        if (c.soft)
            EXPECT_LT(gain, 0.5f) << c.board << " " << c.cue;
        else
            EXPECT_GT(gain, 0.8f) << c.board << " " << c.cue;
        EXPECT_EQ(std::count(audio->played.begin(), audio->played.end(), c.right ? "trash" : "slot"), 0);
    }
    lx::audio::setBackend(nullptr);
}
