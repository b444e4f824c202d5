#include "presentation/EndGameUI.h"

#include "flow/OrvixEvents.h"
#include "platform/core/World.h"
#include "platform/tween/Tween.h"
#include "puzzle/Level.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace Code {

LX_REGISTER_COMPONENT(Code::EndGameUI, "EndGameUI")

namespace {

Level& FindLevel() {
    Level* level = lx::scene().findObjectOfType<Level>();
    if (!level) throw std::runtime_error("EndGameUI: no Level in the scene");
    return *level;
}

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
}

void EndGameUI::onDisable() {
    Orvix::OrvixEvents::OnEndGame.Unsubscribe(this, &EndGameUI::ShowEndGroup);
}

void EndGameUI::ShowEndGroup(Orvix::DataContainerPtr obj) {
    Level& level = FindLevel();
    if (answerImage) answerImage->picture = level.image;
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
    const Orvix::RoundEnd end = end_ ? *end_ : Orvix::RoundEnd::Read(obj);
    if (winGroup) winGroup->setActive(end.playerWon);
    if (failGroup) failGroup->setActive(!end.playerWon);

    // The player's own points as the round ended, not the finisher's (a rival's after a loss).
    const Orvix::PlayerPoints points = end.ReportedPoints();
    std::int32_t trueScore = points.truePoint;
    std::int32_t failScore = points.failPoint;
    if (scoreText) {
        lx::tween::counter(*scoreText, 0, trueScore, 0.5f, true);
        lx::tween::counter(*scoreText, trueScore, SaturatingAdd(trueScore, failScore), 0.5f, true)
            .setDelay(0.75f);
    }

    // Runs from the tween update: a level gone by now only skips the word.
    Level* level = lx::scene().findObjectOfType<Level>();
    if (level && questionText) lx::tween::text(*questionText, level->targetWord, 1.0f, true).setDelay(0.75f);
}

void EndGameUI::RetryButtonClick() {
    Orvix::OrvixEvents::RestartGame(Orvix::DataContainer::Make());
}

void EndGameUI::NextLevelButtonClick() {
    Orvix::OrvixEvents::NextLevel(Orvix::DataContainer::Make());
}

} // namespace Code
