/*
 * Queues short hints when the player's stack or board meets a condition, and shows them one at a
 * time in a banner. Each frame of a running early round tests the conditions, then closes a hint
 * whose time is up and opens the next in the queue. The names already seen are loaded at creation
 * and saved whenever a hint opens, which keeps them from being queued again.
 */
#include "presentation/RoundHints.h"

#include "flow/LevelsData.h"
#include "flow/OrvixEvents.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/SaveStore.h"
#include "puzzle/BoardLinks.h"
#include "puzzle/Transporter.h"
#include "puzzle/WordArea.h"

#include <algorithm>

namespace Code {

LX_REGISTER_COMPONENT(Code::RoundHints, "RoundHints")

void RoundHints::onCreate() {
    if (hintPanel) hintPanel->setActive(false);
    auto& store = lx::SaveStore::get();
    if (!store.hasKey(kSaveKey)) return;
    // A damaged record only costs the hints seen: they come once more.
    const nlohmann::json& record = store.load(kSaveKey);
    // The key is tested before it is read, because indexing a const json object with a missing key
    // is undefined.
    if (!record.is_object() || !record.contains("shown") || !record["shown"].is_array()) return;
    for (const auto& name : record["shown"])
        if (name.is_string()) shown_.insert(name.get<std::string>());
}

void RoundHints::FindPlayer() {
    // The player's board is the one no rival controller drives; the runners stay out of sight here.
    auto& rival = BoardLinks::rivalRunner();
    if (!rival) return;
    for (auto* area : lx::scene().findObjectsOfType<WordArea>())
        if (!rival(area->playerName)) {
            board_.reset(area);
            carrier_.reset(Transporter::FindByPlayerName(area->playerName));
            break;
        }
}

const std::string& RoundHints::Words(const std::string& name) const {
    return name == "pickup" ? pickupHint : name == "trash" ? trashHint : fullHint;
}

void RoundHints::Want(const std::string& name) {
    // Runs on every frame the condition holds, so repeats have to stop here. A hint without words
    // is not queued and so is not marked as seen.
    if (shown_.count(name) || showing_ == name || Words(name).empty()) return;
    if (std::find(queue_.begin(), queue_.end(), name) == queue_.end()) queue_.push_back(name);
}

void RoundHints::onFrame() {
    const double now = lx::time().time;
    const bool running = Orvix::OrvixEvents::gameState == GameState::Game && !Orvix::OrvixEvents::endGame;
    if (running && Data().levelsData && Data().levelsData->LevelNo() < levels) {
        if (!carrier_ || !board_) FindPlayer();
        if (carrier_ && !carrier_->partList.empty()) Want("pickup");
        if (board_ && board_->failPoint > 0) Want("trash");
        // With no slots, 0 parts >= 0 slots would count as a full stack, hence the empty test.
        // With 5 slots the hint comes at the fifth part.
        if (carrier_ && !carrier_->transporterChilds.empty() &&
            carrier_->partList.size() >= carrier_->transporterChilds.size())
            Want("full");
    }
    // A hint opened at 10 s with showSeconds 4 closes at 14 s, and the next one waiting opens in
    // the same frame.
    if (!showing_.empty() && (now - shownAt_ >= showSeconds || !running)) {
        showing_.clear();
        if (hintPanel) hintPanel->setActive(false);
    }
    if (!running) {
        // What the round did not get to show waits for the next one.
        queue_.clear();
        return;
    }
    if (!showing_.empty() || queue_.empty()) return;
    showing_ = queue_.front();
    queue_.pop_front();
    shownAt_ = now;
    if (hintText) hintText->text = Words(showing_);
    if (hintPanel) hintPanel->setActive(true);
    // Recorded on opening, so a hint cut short by the end of the round still counts as seen.
    shown_.insert(showing_);
    lx::SaveStore::get().save(kSaveKey, nlohmann::json{{"shown", shown_}});
}

} // namespace Code
