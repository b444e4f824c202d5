#include "presentation/InGameUI.h"

#include "flow/OrvixEvents.h"
#include "platform/core/GameObject.h"
#include "platform/text/Unicode.h"
#include "platform/tween/Tween.h"
#include "presentation/RunnerMarks.h"
#include "puzzle/BoardLinks.h"
#include "puzzle/Level.h"
#include "puzzle/WordArea.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Code {

void InGameUI::onStart() {
    if (inGameUIPrefab) inGameUIPrefab->setActive(false);
}

void InGameUI::onEnable() {
    Orvix::OrvixEvents::OnStartGame.Subscribe(this, &InGameUI::OnStart);
    Orvix::OrvixEvents::OnBootGameCompleted.Subscribe(this, &InGameUI::OnBootCompleted);
    Orvix::OrvixEvents::OnEndGame.Subscribe(this, &InGameUI::OnEnd);
}

void InGameUI::onDisable() {
    Orvix::OrvixEvents::OnStartGame.Unsubscribe(this, &InGameUI::OnStart);
    Orvix::OrvixEvents::OnBootGameCompleted.Unsubscribe(this, &InGameUI::OnBootCompleted);
    Orvix::OrvixEvents::OnEndGame.Unsubscribe(this, &InGameUI::OnEnd);
}

void InGameUI::OnStart(Orvix::DataContainerPtr) {
    if (inGameUIPrefab) inGameUIPrefab->setActive(true);
    UpdateRivals();
}

std::string InGameUI::RivalLine(int filled, int carried, int total, lx::Color color,
                                const std::string& symbol) {
    auto byte = [](float c) { return static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b));
    total = std::max(total, 0);
    filled = std::clamp(filled, 0, total);
    carried = std::clamp(carried, 0, total - filled);
    std::string line = std::string("<color=#") + hex + ">";
    // The rival's symbol first, as on its runner, board and pile.
    if (!symbol.empty()) line += symbol + " ";
    for (int i = 0; i < filled; ++i)
        line += "\u25A0";
    for (int i = 0; i < carried; ++i)
        line += "\u25A1";
    line += "</color>";
    // Slots nobody is bringing yet: there, but quiet, so a rival's coming letters stand out. A plain
    // grey, since a faded red would sink into the dark strip (this one stands out 3.5:1 from it).
    if (filled + carried < total) {
        line += "<color=#6B7586>";
        for (int i = filled + carried; i < total; ++i)
            line += "\u25A1";
        line += "</color>";
    }
    return line;
}

void InGameUI::UpdateRivals() {
    if (!rivalText) return;
    WordArea* mine = WordArea::PlayerBoard();
    std::string lines;
    for (WordArea* b : lx::scene().findObjectsOfType<WordArea>()) {
        if (b == mine) continue;
        int total = static_cast<int>(lx::text::unitLength(b->targetWord));
        if (!lines.empty()) lines += "\n";
        lines +=
            RivalLine(b->CompleteCount(), b->ReservedCount(), total, b->color, RunnerMarks::SymbolFor(*b));
    }
    if (rivalText->text != lines) rivalText->text = lines;
}

void InGameUI::onFrame() {
    if (inGameUIPrefab && inGameUIPrefab->activeSelf()) UpdateRivals();
}

void InGameUI::OnBootCompleted(Orvix::DataContainerPtr) {
    Level* level = lx::scene().findObjectOfType<Level>();
    // Level content without a level record is broken; the raise that loaded it reports this.
    if (!level) throw std::runtime_error("InGameUI: no Level in the scene");
    if (qImage) qImage->picture = level->image;
    if (questionText) questionText->text = level->question;
}

void InGameUI::OnEnd(Orvix::DataContainerPtr) {
    if (inGameUIPrefab) inGameUIPrefab->setActive(false);
}

void InGameUI::UpdatePoint(int point) {
    if (!pointText) return;
    pointText->text = std::to_string(point);
    lx::Transform& rect = pointText->transform();
    // Each call punches on its own; every completion puts the scale back to 1.
    lx::Ref<lx::Transform> target(&rect);
    lx::tween::punchScale(rect, lx::Vec3(0.2f), 0.1f, 0, 1).onComplete([target] {
        if (target) lx::tween::scale(*target, 1.0f, 0);
    });
}

void InGameUI::Win() {
    Orvix::RoundEnd end;
    end.playerWon = true;
    end.finisherPoints = Orvix::PlayerPoints{50, 50};
    Orvix::OrvixEvents::EndGame(end);
}

void InGameUI::Fail() {
    Orvix::RoundEnd end; // a forced failure carries no scores
    end.playerWon = false;
    Orvix::OrvixEvents::EndGame(end);
}

namespace {
// The counter is the player's own; a rival's delivery only moves that rival's progress.
const bool deliveriesShown = [] {
    BoardLinks::delivered() = [](WordArea& board) {
        if (auto* ui = InGameUI::Instance()) {
            if (&board == WordArea::PlayerBoard())
                ui->UpdatePoint(board.truePoint + board.failPoint);
            else
                ui->UpdateRivals();
        }
    };
    return true;
}();
} // namespace

} // namespace Code

LX_REGISTER_COMPONENT(Code::InGameUI, "InGameUI")
