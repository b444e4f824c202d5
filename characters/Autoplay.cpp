#include "characters/Autoplay.h"

#include "characters/Character.h"
#include "characters/ControllerBase.h"
#include "characters/UserController.h"
#include "flow/DataBehaviour.h"
#include "flow/LevelLoader.h"
#include "flow/OrvixEvents.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Joystick.h"
#include "platform/input/Touch.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/LetterArea.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/Transporter.h"
#include "puzzle/WordArea.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

namespace Code {

Autoplay::Autoplay() {
    Orvix::OrvixEvents::OnEndGame.Subscribe(this, &Autoplay::OnEndGame);
    Orvix::OrvixEvents::OnStartGame.Subscribe(this, &Autoplay::OnStartGame);
}

Autoplay::~Autoplay() {
    Orvix::OrvixEvents::OnEndGame.Unsubscribe(this, &Autoplay::OnEndGame);
    Orvix::OrvixEvents::OnStartGame.Unsubscribe(this, &Autoplay::OnStartGame);
}

void Autoplay::OnStartGame(Orvix::DataContainerPtr) {
    startedSeen_ = true;
    if (lx::World::hasCurrent()) startedAt_ = lx::World::current().time().time;
}

void Autoplay::OnEndGame(Orvix::DataContainerPtr data) {
    if (phase_ != Phase::Playing || !data) return;
    pending_ = {};
    pending_.round = played_ + 1;
    auto read = [&](const char* key) {
        try {
            return int(data->Get<int32_t>(key));
        } catch (const std::exception&) {
            return 0;
        }
    };
    try {
        pending_.win = data->Get<bool>("state");
    } catch (const std::exception&) {
        pending_.win = false;
    }
    pending_.trueScore = read("trueScore");
    pending_.failScore = read("failScore");
    if (lx::World::hasCurrent()) {
        auto& w = lx::World::current();
        pending_.gameSeconds = w.time().time - startTime_;
        if (auto* loader = w.scene().findObjectOfType<Base::LevelLoader>())
            pending_.level = loader->loadedLevelName();
        endTime_ = w.time().time;
        sceneLoadsAtEnd_ = w.sceneLoads();
    }
    if (lx::World::hasCurrent())
        std::tie(pending_.playerScore, pending_.rivalScore) = boardScores(lx::World::current().scene());
    phase_ = Phase::Ended;
    ++played_;
    if (onRound) onRound(pending_);
}

namespace {
Character* playerRunner(lx::Scene& scene);
} // namespace

std::pair<int, int> Autoplay::boardScores(lx::Scene& scene) {
    Character* player = playerRunner(scene);
    int mine = 0, theirs = 0;
    for (WordArea* b : scene.findObjectsOfType<WordArea>()) {
        int points = b->truePoint + b->failPoint;
        if (player && b->playerName == player->playerName)
            mine += points;
        else
            theirs += points;
    }
    return {mine, theirs};
}

namespace {

Character* playerRunner(lx::Scene& scene) {
    for (Character* c : scene.findObjectsOfType<Character>())
        if (c->getComponent<UserController>()) return c;
    return nullptr;
}

lx::Vec2 toward(lx::Vec3 from, lx::Vec3 to) {
    lx::Vec2 d(to.x - from.x, to.z - from.z);
    return glm::length(d) < 0.05f ? lx::Vec2(0) : lx::normalized(d);
}

} // namespace

lx::Vec2 Autoplay::steer(Character& runner) {
    auto* controller = runner.getComponent<ControllerBase>();
    if (controller && !controller->input) return lx::Vec2(0);
    Transporter* carrier = runner.transporter.get();
    AlphabetController* field = AlphabetController::Instance();
    WordArea* board = field ? field->GetWordAreaByName(runner.playerName) : nullptr;
    if (!carrier || !board) return lx::Vec2(0);

    // Letters the board still needs, less those already on the stack.
    std::map<std::string, int> needed;
    for (auto& slot : board->slots())
        if (slot && !slot->isComplete) ++needed[slot->neededLetter];
    int useful = 0;
    for (auto& part : carrier->partList) {
        if (!part) continue;
        auto* cube = part->gameObject().getComponent<LetterBlock>();
        if (cube && needed[cube->letter] > 0) {
            --needed[cube->letter];
            ++useful;
        }
    }
    int stillNeeded = 0;
    for (auto& [letter, n] : needed)
        stillNeeded += std::max(n, 0);

    lx::Vec3 pos = runner.transform().position();
    bool full = carrier->stackIndex >= int(carrier->transporterChilds.size());
    const auto& bounds = runner.Data().config.characterMovementBounds;

    LetterBlock* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    if (!full && stillNeeded > 0) {
        for (LetterBlock* cube : lx::scene().findObjectsOfType<LetterBlock>()) {
            if (cube->stacked || cube->speed() >= 1 || needed[cube->letter] <= 0) continue;
            lx::Vec3 p = cube->transform().position();
            if (p.x < bounds.xmin - 0.5f || p.x > bounds.xmax + 0.5f || p.z < bounds.zmin - 0.5f ||
                p.z > bounds.zmax + 0.5f)
                continue;
            float d = glm::distance(lx::Vec2(p.x, p.z), lx::Vec2(pos.x, pos.z));
            if (d < bestDistance) bestDistance = d, best = cube;
        }
    }
    // Deliver when the stack holds all the board still lacks, when it is full, or when nothing useful is
    // left.
    bool deliver = carrier->stackIndex > 0 && (stillNeeded == 0 || full || !best || useful >= 3);
    if (deliver) return toward(pos, board->transform().position());
    if (best) return toward(pos, best->transform().position());
    return lx::Vec2(0);
}

bool Autoplay::step(lx::World& world) {
    auto& scene = world.scene();
    double now = world.time().time;
    switch (phase_) {
    case Phase::WaitBoot:
        if (Orvix::OrvixEvents::gameState != GameState::Boot || !playerRunner(scene)) break;
        {
            // A tap in the lower part of the screen, as a player starts the round.
            lx::Vec2 size = world.system<lx::TouchSystem>().screenSize();
            lx::input::touchDown(4242, size.x * 0.5f, size.y * 0.85f);
            phase_ = Phase::Touching;
            touchFrames_ = 0;
            startedSeen_ = false;
            startTime_ = now;
        }
        break;
    case Phase::Touching: {
        ++touchFrames_;
        if (touchFrames_ < 2) break;
        if (touchFrames_ == 2) {
            // Lift the finger before steering, or the joystick would keep holding it.
            lx::Vec2 size = world.system<lx::TouchSystem>().screenSize();
            lx::input::touchUp(4242, size.x * 0.5f, size.y * 0.85f);
            break;
        }
        if (startedSeen_ || Orvix::OrvixEvents::gameState == GameState::Game) {
            phase_ = Phase::Playing;
            startTime_ = startedSeen_ ? startedAt_ : now;
        } else if (now - startTime_ > 1.0) {
            // Nothing on screen took the tap (no menu in this scene): start the round directly.
            lx::log::warning("autoplay: no menu started the round on a touch; starting it directly");
            Orvix::OrvixEvents::StartGame(Orvix::DataContainer::Make());
            phase_ = Phase::Playing;
            startTime_ = startedAt_;
        }
        break;
    }
    case Phase::Playing: {
        auto* joystick = scene.findObjectOfType<lx::Joystick>();
        Character* runner = playerRunner(scene);
        if (joystick) joystick->setExternalDirection(runner ? steer(*runner) : lx::Vec2(0));
        if (now - startTime_ > roundLimit) {
            lx::log::error("autoplay: the round did not end within the time limit");
            timedOut_ = true;
            return false;
        }
        break;
    }
    case Phase::Ended:
        if (auto* joystick = scene.findObjectOfType<lx::Joystick>())
            joystick->setExternalDirection(lx::Vec2(0));
        if (world.sceneLoads() != sceneLoadsAtEnd_) {
            phase_ = Phase::WaitBoot; // a new level or a retry is loaded
            break;
        }
        if (played_ >= std::max(rounds, 1)) return false;
        if (now - endTime_ > advanceAfter) {
            // No end screen moved on: press its choice ourselves through the hub.
            sceneLoadsAtEnd_ = world.sceneLoads();
            endTime_ = now;
            if (pending_.win)
                Orvix::OrvixEvents::NextLevel(Orvix::DataContainer::Make());
            else
                Orvix::OrvixEvents::RestartGame(Orvix::DataContainer::Make());
        }
        break;
    }
    return true;
}

} // namespace Code
