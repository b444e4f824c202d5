#include "characters/EnemyController.h"

#include "characters/Character.h"
#include "characters/UserController.h"
#include "flow/OrvixEvents.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/Transporter.h"
#include "puzzle/WordArea.h"

#include <algorithm>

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
    float step = Data().config.speed * 0.95f * dt;
    lx::Vec3 p = lx::moveTowards(transform().position(), target, step);
    transform().setPosition(p);
    if (glm::distance(p, target) < 0.2f) target = GetNewTarget();
}

lx::Vec3 EnemyController::GetNewTarget() {
    const auto& b = Data().config.characterMovementBounds;
    WordArea* board = nullptr;
    if (auto* field = AlphabetController::Instance(); field && myCharacter)
        board = field->GetWordAreaByName(myCharacter->playerName);
    // Wandering stays short of the boards' areas, so a rival goes home only when it means to.
    float farZ = b.zmax;
    if (board)
        if (auto areaZ = board->AreaNearZ()) farZ = std::clamp(*areaZ - kWanderShort, b.zmin, b.zmax);
    float x = lx::random::range(b.xmin, b.xmax);
    float z = lx::random::range(b.zmin, farZ);
    if (board && myCharacter->transporter && myCharacter->transporter->stackIndex > 5 && MayGoHome()) {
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
