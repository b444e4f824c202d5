#include "characters/EnemyController.h"

#include "characters/Character.h"
#include "characters/UserController.h"
#include "flow/OrvixEvents.h"
#include "flow/Rules.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/LetterArea.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/Transporter.h"
#include "puzzle/WordArea.h"

#include <algorithm>
#include <limits>
#include <map>

namespace Code {

LX_REGISTER_COMPONENT(Code::EnemyController, "EnemyController")

void EnemyController::onCreate() {
    myCharacter.reset(getComponentInChildren<Character>());
}

void EnemyController::onEnable() {
    // Sequences start only on an enabled host, so the creation-time sequence starts with the first enable.
    if (changeTargetStarted_) return;
    changeTargetStarted_ = true;
    startCoroutine(ChangeTarget());
}

void EnemyController::onStart() {
    if (style != "random" && style != "needed" && style != "hunter")
        lx::log::error("rival style \"" + style + "\" is unknown; it runs at random", &gameObject());
    target = GetNewTarget();
}

lx::Co EnemyController::ChangeTarget() {
    for (;;) {
        co_await lx::waitSeconds(lx::random::range(1.0f, 2.0f));
        target = GetNewTarget();
    }
}

void EnemyController::onPhysicsStep() {
    if (Orvix::OrvixEvents::gameState == GameState::Game && input && SetOff()) GoToTarget();
}

bool EnemyController::SetOff() {
    if (setOff_) return true;
    // No rival may win a round before the player could act: they wait for its first move, or
    // for a short grace time when it stands still.
    const double now = lx::time().time;
    if (roundStart_ < 0) {
        roundStart_ = now;
        for (auto* c : lx::scene().findObjectsOfType<Character>())
            if (c->getComponent<UserController>()) {
                player_.reset(c);
                playerStart_ = c->transform().position();
                break;
            }
    }
    const bool moved = player_ && glm::distance(player_->transform().position(), playerStart_) > kPlayerMoved;
    setOff_ = moved || !player_ || now - roundStart_ >= kGraceSeconds;
    return setOff_;
}

bool EnemyController::MayGoHome() const {
    return roundStart_ >= 0 && lx::time().time - roundStart_ >= kFirstHomeSeconds;
}

void EnemyController::GoToTarget() {
    float dt = lx::time().fixedDeltaTime;
    float step = Data().config.speed * speedFactor * dt;
    // A hunter keeps its eyes on its prey.
    if (Character* prey = prey_.get()) {
        if (Hunted(prey))
            target = lx::Vec3(prey->transform().position().x, transform().position().y,
                              prey->transform().position().z);
        else
            prey_.reset(nullptr), target = GetNewTarget();
    }
    // No target takes a rival off its level's field and boards (a chased runner or cube may lie
    // just outside them).
    const auto b = AlphabetController::LevelBounds(Data().config.characterMovementBounds);
    target.x = std::max(b.xmin, std::min(target.x, b.xmax));
    target.z = std::max(b.zmin, std::min(target.z, b.zmax));
    lx::Vec3 p = lx::moveTowards(transform().position(), target, step);
    transform().setPosition(p);
    if (glm::distance(p, target) < 0.2f) target = GetNewTarget();
}

bool EnemyController::Hunted(Character* c) const {
    if (!c || !c->transporter || c->transporter->stackIndex <= 0) return false;
    // A runner inside its own board's area is safe: rivals keep out of the boards' areas.
    auto* field = AlphabetController::Instance();
    WordArea* home = field ? field->GetWordAreaByName(c->playerName) : nullptr;
    return !(home && home->InArea(c->transform().position()));
}

lx::Vec3* EnemyController::neededTarget(lx::Vec3& out) {
    AlphabetController* field = AlphabetController::Instance();
    WordArea* board = field && myCharacter ? field->GetWordAreaByName(myCharacter->playerName) : nullptr;
    if (!board) return nullptr;
    std::map<std::string, int> needed;
    for (auto& slot : board->slots())
        if (slot && !slot->isComplete) ++needed[slot->neededLetter];
    if (Transporter* t = myCharacter->transporter.get())
        for (auto& part : t->partList)
            if (part)
                if (auto* cube = part->gameObject().getComponent<LetterBlock>()) --needed[cube->letter];
    const lx::Vec3 me = transform().position();
    float best = std::numeric_limits<float>::max();
    bool found = false;
    for (auto& ref : field->blocks()) {
        LetterBlock* cube = ref.get();
        if (!cube || cube->stacked || !cube->liesStill()) continue;
        auto it = needed.find(cube->letter);
        if (it == needed.end() || it->second <= 0) continue;
        lx::Vec3 c = cube->transform().position();
        float d = glm::distance(lx::Vec2(c.x, c.z), lx::Vec2(me.x, me.z));
        if (d < best) best = d, out = lx::Vec3(c.x, me.y, c.z), found = true;
    }
    return found ? &out : nullptr;
}

lx::Vec3 EnemyController::GetNewTarget() {
    const auto b = AlphabetController::LevelBounds(Data().config.characterMovementBounds);
    prey_.reset(nullptr);
    const int stack = myCharacter && myCharacter->transporter ? myCharacter->transporter->stackIndex : 0;
    // The round's first seconds are for gathering: no hunting and no trip home yet, whatever the style.
    const bool gathering = !MayGoHome();
    if (style == "hunter" && stack < 3 && myCharacter && !gathering) {
        // The nearest runner with a stack that this rival outruns.
        Character* best = nullptr;
        float bestD = 8.0f;
        for (Character* c : lx::scene().findObjectsOfType<Character>()) {
            if (c == myCharacter.get() || !Hunted(c) || c->transporter->stackIndex < 2) continue;
            auto* other = c->getComponent<EnemyController>();
            if (other && other->speedFactor >= speedFactor) continue;
            float d = glm::distance(c->transform().position(), transform().position());
            if (d < bestD) bestD = d, best = c;
        }
        if (best) {
            prey_.reset(best);
            lx::Vec3 p = best->transform().position();
            return lx::Vec3(p.x, transform().position().y, p.z);
        }
    }
    if (style == "needed" || style == "hunter") {
        bool full = myCharacter && myCharacter->transporter &&
                    stack >= int(myCharacter->transporter->transporterChilds.size());
        lx::Vec3 to;
        if (!full && stack < 6 && neededTarget(to)) return to;
        // Nothing left to take: home to the board.
        if (stack > 0 && !gathering)
            if (auto* field = AlphabetController::Instance())
                if (auto* board = field->GetWordAreaByName(myCharacter->playerName)) {
                    lx::Vec3 home = board->HomePoint(transform().position());
                    return lx::Vec3(home.x, transform().position().y, home.z);
                }
    }
    WordArea* board = nullptr;
    if (auto* field = AlphabetController::Instance(); field && myCharacter)
        board = field->GetWordAreaByName(myCharacter->playerName);
    // Wandering stays short of the boards' areas, so a rival goes home only when it means to.
    float farZ = b.zmax;
    if (board)
        if (auto areaZ = board->AreaNearZ()) farZ = std::clamp(*areaZ - kWanderShort, b.zmin, b.zmax);
    float x = lx::random::range(b.xmin, b.xmax);
    float z = lx::random::range(b.zmin, farZ);
    if (board && myCharacter->transporter && myCharacter->transporter->stackIndex > 5 && !gathering) {
        if (lx::random::value() > 0.3f) {
            // Home runs into its own board's area from straight ahead, and so crosses no other
            // runner's area.
            lx::Vec3 home = board->HomePoint(transform().position());
            x = home.x;
            z = home.z;
        }
    }
    float y = transform().position().y;
    return lx::Vec3(x, y, z);
}

void EnemyController::OtherCharacterCheck() {
    int layer = lx::layers::fromName("Character");
    unsigned mask = layer < 0 ? 0u : (1u << layer);
    for (lx::Collider* c : lx::physics::overlapSphere(transform().position(), 3.0f, mask)) {
        if (!c) continue;
        auto* other = c->gameObject().getComponent<Character>();
        if (other && other != myCharacter.get()) target = other->transform().position();
    }
}

} // namespace Code
