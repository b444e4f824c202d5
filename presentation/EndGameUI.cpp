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

// The forced failure of the HUD sends no scores; such a round shows 0.
std::int32_t ScoreOrZero(const Orvix::DataContainer& obj, const char* key) {
    return obj.Contains(key) ? obj.Get<std::int32_t>(key) : 0;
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
    keyId_ = lx::World::current().system<lx::Keyboard>().onPressed.add([this](lx::Key k) { OnKey(k); });
}

void EndGameUI::onDisable() {
    Orvix::OrvixEvents::OnEndGame.Unsubscribe(this, &EndGameUI::ShowEndGroup);
    if (auto* keys = lx::World::current().findSystem<lx::Keyboard>()) keys->onPressed.remove(keyId_);
}

void EndGameUI::OnKey(lx::Key key) {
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
    ownPoints_ = Orvix::PlayerScore::Read();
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
    bool won = obj->Get<bool>("state");
    if (winGroup) winGroup->setActive(won);
    if (failGroup) failGroup->setActive(!won);

    // The container holds the finishing board's points, a rival's after a loss.
    std::optional<Orvix::PlayerPoints> own = ownPoints_ ? ownPoints_ : Orvix::PlayerScore::Read();
    std::int32_t trueScore = own ? own->truePoint : ScoreOrZero(*obj, "trueScore");
    std::int32_t failScore = own ? own->failPoint : ScoreOrZero(*obj, "failScore");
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
