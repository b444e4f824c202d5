#include "characters/EnemyController.h"

#include "characters/Character.h"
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
    if (Orvix::OrvixEvents::gameState == GameState::Game && input) GoToTarget();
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
    float x = lx::random::range(b.xmin, b.xmax);
    float z = lx::random::range(b.zmin, b.zmax);
    if (myCharacter && myCharacter->transporter && myCharacter->transporter->stackIndex > 5) {
        if (lx::random::value() > 0.3f) {
            if (auto* field = AlphabetController::Instance())
                if (auto* board = field->GetWordAreaByName(myCharacter->playerName)) {
                    // Home runs into its own board's area from straight ahead, and so crosses no
                    // other runner's area.
                    lx::Vec3 home = board->HomePoint(transform().position());
                    x = home.x;
                    z = home.z;
                }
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
