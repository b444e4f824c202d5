/*
 * Turns the end-of-round event into the end screen in two stages: ShowEndGroup takes the picture
 * and reads the result at once, then a tween sequence calls OpenWinOrFailGroup, which shows the
 * matching group and starts the text animations from that stored result. Buttons are wired once at
 * creation, while the event and keyboard subscriptions last from enable to disable. OnKey plays a
 * whole pointer press on a button, so keys and fingers end in the same click handlers, which raise
 * RestartGame or NextLevel.
 */
#include "presentation/EndGameUI.h"

#include "flow/InterfaceText.h"
#include "flow/OrvixEvents.h"
#include "platform/core/World.h"
#include "platform/text/Unicode.h"
#include "platform/tween/Tween.h"
#include "puzzle/Level.h"
#include "puzzle/WordArea.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace Code {

LX_REGISTER_COMPONENT(Code::EndGameUI, "EndGameUI")

namespace {

Level& FindLevel() {
    Level* level = lx::scene().findObjectOfType<Level>();
    if (!level) throw std::runtime_error("EndGameUI: no Level in the scene");
    return *level;
}

// Adds in 64 bits and clamps, since signed 32-bit overflow is undefined: 2147483647 + 1 stays
// 2147483647.
int SaturatingAdd(std::int32_t a, std::int32_t b) {
    std::int64_t sum = std::int64_t(a) + std::int64_t(b);
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<int>(sum);
}

} // namespace

void EndGameUI::onCreate() {
    if (endGameContent) endGameContent->setActive(false);
    // Wired once here; whatever the content put on these buttons goes.
    lx::Ref<EndGameUI> self(this);
    if (retryButton) {
        retryButton->removeAllListeners();
        retryButton->addListener([self] {
            if (self) self->RetryButtonClick();
        });
    }
    if (nextLevelButton) {
        nextLevelButton->removeAllListeners();
        nextLevelButton->addListener([self] {
            if (self) self->NextLevelButtonClick();
        });
    }
}

void EndGameUI::onEnable() {
    Orvix::OrvixEvents::OnEndGame.Subscribe(this, &EndGameUI::ShowEndGroup);
    // The callback holds a bare this, so onDisable must remove it by the id kept here.
    keyId_ = lx::World::current().system<lx::Keyboard>().onPressed.add([this](lx::Key k) { OnKey(k); });
}

void EndGameUI::onDisable() {
    Orvix::OrvixEvents::OnEndGame.Unsubscribe(this, &EndGameUI::ShowEndGroup);
    if (auto* keys = lx::World::current().findSystem<lx::Keyboard>()) keys->onPressed.remove(keyId_);
}

void EndGameUI::OnKey(lx::Key key) {
    // Keys count only while the screen is open; during the round they fall through here.
    if (!endGameContent || !endGameContent->activeInHierarchy()) return;
    lx::Button* button = key == lx::Key::Confirm ? nextLevelButton.get()
                         : key == lx::Key::Retry ? retryButton.get()
                                                 : nullptr;
    // The main button when the screen has one showing, else the other.
    if (key == lx::Key::Confirm && !(button && button->isActiveAndEnabled())) button = retryButton.get();
    if (!button || !button->isActiveAndEnabled() || !button->interactable) return;
    // As a finger would: down (the squash and its sound), up, click.
    lx::PointerEvent e;
    e.pressed = button;
    button->onPointerDown(e);
    button->onPointerUp(e);
    button->onPointerClick(e);
}

void EndGameUI::ShowEndGroup(Orvix::DataContainerPtr obj) {
    Level& level = FindLevel();
    if (answerImage) answerImage->picture = level.image;
    // Read now and kept, so the delayed opening shows the result as it stood when the round ended.
    end_ = Orvix::RoundEnd::Read(obj);
    lx::Ref<EndGameUI> self(this);
    lx::tween::sequence()
        .appendInterval(kOpenDelay)
        .appendCallback([self, obj] {
            if (self) self->OpenWinOrFailGroup(obj);
        })
        .setTarget(this, lifeToken());
}

void EndGameUI::OpenWinOrFailGroup(Orvix::DataContainerPtr obj) {
    if (endGameContent) endGameContent->setActive(true);
    // A direct call with no stored result reads the container instead.
    const Orvix::RoundEnd end = end_ ? *end_ : Orvix::RoundEnd::Read(obj);
    if (winGroup) winGroup->setActive(end.playerWon);
    if (failGroup) failGroup->setActive(!end.playerWon);
    if (finisherText) {
        std::string line;
        if (!end.playerWon && !end.finisherName.empty()) {
            const std::string& name = end.finisherName;
            std::optional<lx::Color> color;
            // The first board with the finisher's name gives the colour; with no match it stays
            // empty and FinisherLine uses the name.
            for (WordArea* b : lx::scene().findObjectsOfType<WordArea>())
                if (b->playerName == name) {
                    color = b->color;
                    break;
                }
            line = FinisherLine(name, color);
        }
        // Assigned even when empty, so a win clears any line left in the text.
        finisherText->text = line;
    }

    // The player's own points as the round ended, not the finisher's (a rival's after a loss).
    const Orvix::PlayerPoints points = end.ReportedPoints();
    std::int32_t trueScore = points.truePoint;
    std::int32_t failScore = points.failPoint;
    if (scoreText) {
        // With 50 right and 50 trashed points, this counts 0 to 50 in half a second; the second
        // counter waits until 0.75 s, then runs from 50 to 100.
        lx::tween::counter(*scoreText, 0, trueScore, 0.5f, true);
        lx::tween::counter(*scoreText, trueScore, SaturatingAdd(trueScore, failScore), 0.5f, true)
            .setDelay(0.75f);
    }

    // Runs from the tween update: a level gone by now only skips the word.
    Level* level = lx::scene().findObjectOfType<Level>();
    if (level && questionText) lx::tween::text(*questionText, level->targetWord, 1.0f, true).setDelay(0.75f);
}

std::string EndGameUI::FinisherLine(const std::string& playerName, std::optional<lx::Color> color) {
    if (!color) return InterfaceText("end.finishedFirst", {{"name", lx::text::toUpper(playerName)}});
    // Clamping keeps each channel within two hex digits, so six digits and the terminator fit in
    // hex.
    float r = std::clamp(color->r, 0.0f, 1.0f), g = std::clamp(color->g, 0.0f, 1.0f),
          b = std::clamp(color->b, 0.0f, 1.0f);
    const float hi = std::max({r, g, b}), lo = std::min({r, g, b});
    std::string name;
    // Channels this close have no telling hue, so lightness picks the word: 0.5, 0.5, 0.5 gives
    // "grey".
    if (hi - lo < 0.15f) {
        const float light = (hi + lo) * 0.5f;
        name = light < 0.4f ? "charcoal" : light < 0.75f ? "grey" : "white";
    } else {
        // Hue in degrees. Adding 6 before the fmod keeps the red case from going negative: r 1, g
        // 0, b 0.5 gives 5.5, so 330, which is "pink".
        const float hue = hi == r   ? 60.0f * std::fmod((g - b) / (hi - lo) + 6.0f, 6.0f)
                          : hi == g ? 60.0f * ((b - r) / (hi - lo) + 2.0f)
                                    : 60.0f * ((r - g) / (hi - lo) + 4.0f);
        struct Band {
            float upTo;
            const char* name;
        };
        // Limits must stay ascending because the first match wins; red sits at both ends since hue
        // wraps around.
        static constexpr Band bands[] = {{15, "red"},     {45, "orange"}, {70, "yellow"},
                                         {165, "green"},  {200, "teal"},  {255, "blue"},
                                         {290, "purple"}, {345, "pink"},  {361, "red"}};
        for (const Band& band : bands)
            if (hue < band.upTo) {
                name = band.name;
                break;
            }
    }
    // The screen is dark: a dark colour is lifted towards white so its name stays readable.
    if (0.3f * r + 0.59f * g + 0.11f * b < 0.35f) r = (r + 1) * 0.5f, g = (g + 1) * 0.5f, b = (b + 1) * 0.5f;
    // The name was chosen before any lift, so pure blue is still called "blue" although it becomes
    // 0.5, 0.5, 1 and is written as 8080FF.
    auto byte = [](float c) { return static_cast<int>(std::lround(c * 255.0f)); };
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", byte(r), byte(g), byte(b));
    // The colour word is itself looked up, so each name above is also part of a text key.
    return InterfaceText("end.rivalFinishedFirst",
                         {{"hex", hex}, {"colour", InterfaceText("colour." + name)}});
}

void EndGameUI::RetryButtonClick() {
    Orvix::OrvixEvents::RestartGame(Orvix::DataContainer::Make());
}

void EndGameUI::NextLevelButtonClick() {
    Orvix::OrvixEvents::NextLevel(Orvix::DataContainer::Make());
}

} // namespace Code
