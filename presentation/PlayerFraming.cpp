#include "presentation/PlayerFraming.h"

#include "flow/OrvixEvents.h"
#include "platform/core/GameObject.h"
#include "platform/graphics/CameraRig.h"
#include "platform/graphics/Screen.h"
#include "puzzle/BoardLinks.h"
#include "puzzle/LetterArea.h"
#include "puzzle/Transporter.h"
#include "puzzle/WordArea.h"

namespace Code {

void PlayerFraming::onStart() {
    aim();
}

void PlayerFraming::onFrame() {
    aim();
}

void PlayerFraming::aim() {
    auto* rig = getComponent<lx::CameraRig>();
    if (!rig) return;
    if (!runner_) {
        WordArea* board = WordArea::PlayerBoard();
        if (!board) return;
        auto& body = BoardLinks::runnerBody();
        if (lx::Transform* t = body ? body(board->playerName) : nullptr) runner_.reset(t);
        if (!runner_) return;
        if (Transporter* carrier = Transporter::FindByPlayerName(board->playerName))
            stackTop_.reset(carrier->transform().find("FrameTop"));
        board_.reset(board);
        trash_ = board->trashHolder;
    }
    rig->targets.clear();
    rig->targets.emplace_back(runner_.get());
    if (stackTop_) rig->targets.emplace_back(stackTop_.get());
    // Every slot: the player sees where to unload and which letters are still missing. The board lays
    // its slots out when the level starts, after the first framing: they are looked up every frame.
    if (WordArea* board = board_.get()) {
        bool any = false;
        for (const auto& slot : board->slots())
            if (slot) {
                rig->targets.emplace_back(&slot->transform());
                any = true;
            }
        if (!any) rig->targets.emplace_back(&board->transform());
    }
    const int keep = static_cast<int>(rig->targets.size());
    if (trash_) rig->targets.emplace_back(trash_.get());
    rig->keepInView = keep;
    rig->preferInView = static_cast<int>(rig->targets.size()) - keep;
    const float h = static_cast<float>(lx::Screen::get().height);
    float depth = referenceHeight > 0 && h > 0 ? maxDepth * h / referenceHeight : maxDepth;
    // Before the round the menu shows the whole layout where it can (the boards too); the camera
    // closes in to reading distance when the round starts.
    if (Orvix::OrvixEvents::gameState == GameState::Boot) depth *= menuReach;
    rig->maxDepth = depth;
    // Rivals are framed only as part of the layout; the player's own pieces come first.
    rig->targetComponent.clear();
}

} // namespace Code

LX_REGISTER_COMPONENT(Code::PlayerFraming, "PlayerFraming")
