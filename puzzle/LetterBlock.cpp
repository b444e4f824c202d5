#include "puzzle/LetterBlock.h"

#include "flow/OrvixFeel.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tween.h"
#include "platform/ui/TextMesh.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/WordArea.h"
#include "utils/VelocityUtil.h"

#include <algorithm>
#include <cmath>

namespace Code {

namespace {
// A loose cube over a board's slots (its centre within half a cube of them) and lower than this is
// lying on the board, and is slid off towards the field at this speed (units per second).
constexpr float kHalfCube = 0.5f;
constexpr float kOnBoardHeight = 2.0f;
constexpr float kSlideOffSpeed = 5.0f;
} // namespace

LetterBlock::LetterBlock() = default;
LetterBlock::~LetterBlock() = default;

void LetterBlock::onCreate() {
    letterTexts.clear();
    for (lx::TextMesh* t : getComponentsInChildren<lx::TextMesh>())
        letterTexts.emplace_back(t);
    orvixFeel.reset(getComponent<OrvixFeel>());
    restScale_ = transform().localScale();
    velocityUtil = std::make_unique<Orvix::Utils::VelocityUtil>(&transform());
    // A cube appears at rest where it is put: measured from the origin it would read as fast and
    // could not be picked up by a runner standing on its spot.
    velocityUtil->Reset();
}

void LetterBlock::onPhysicsStep() {
    // Physics moves cubes only in its steps: sampled per frame, most samples would read 0.
    if (velocityUtil) velocityUtil->Update(lx::time().fixedDeltaTime);
    if (stacked || delivered || lost_) return;
    if (destructed)
        KeepOnField();
    else if (OffTheField())
        ComeBack();
}

bool LetterBlock::OffTheField() {
    if (!home) return false;
    const lx::Vec3 p = transform().position();
    if (p.y < kLowestY) return true;
    const auto b = AlphabetController::LevelBounds(Data().config.characterMovementBounds);
    auto outOfReach = [&](lx::Vec3 q) {
        return q.x < b.xmin - kReach || q.x > b.xmax + kReach || q.z < b.zmin - kReach ||
               q.z > b.zmax + kReach;
    };
    // A home out of reach is the level's fault (the level check refuses it); replacing the cube
    // there again and again would not bring it closer.
    return outOfReach(p) && !outOfReach(*home);
}

void LetterBlock::ComeBack() {
    // Pushed over the side, a cube would fall for ever and still count as in play, so a letter a
    // board needs could be missing from the field for the rest of the round.
    lost_ = true;
    if (auto* field = AlphabetController::Instance()) field->startCoroutine(field->RespawnSequence(*home));
    lx::scene().destroy(&gameObject());
}

void LetterBlock::KeepOnField() {
    auto* body = getComponent<lx::Rigidbody>();
    if (!body || body->isKinematic()) return;
    const auto b = AlphabetController::LevelBounds(Data().config.characterMovementBounds);
    if (!std::isfinite(b.xmin + b.xmax + b.zmin + b.zmax)) return; // no field to keep it on
    lx::Vec3 p = body->position();
    lx::Vec3 v = body->velocity();
    lx::Vec3 q = p;
    // A runner reaches about a cube's width past its bounds; a cube flung further could never be
    // picked up again, so it is stopped at the edge and falls there.
    if (q.x < b.xmin) q.x = b.xmin, v.x = std::max(v.x, 0.0f);
    if (q.x > b.xmax) q.x = b.xmax, v.x = std::min(v.x, 0.0f);
    if (q.z < b.zmin) q.z = b.zmin, v.z = std::max(v.z, 0.0f);
    if (q.z > b.zmax) q.z = b.zmax, v.z = std::min(v.z, 0.0f);
    // Through the ground (a tunnelling step): back on top of it where it fell.
    if (q.y < kLowestY) q.y = 1.0f, v = lx::Vec3(0);
    // A loose cube lying on a board would read as placed: it slides off towards the field.
    if (auto* field = AlphabetController::Instance(); field && q.y < kOnBoardHeight) {
        const float fieldZ = field->transform().position().z;
        for (const auto& board : field->boards()) {
            if (!board || !board->OverSlots(q, kHalfCube)) continue;
            const float away = board->transform().position().z > fieldZ ? -1.0f : 1.0f;
            if (v.z * away < kSlideOffSpeed) v.z = away * kSlideOffSpeed;
            body->setVelocity(v);
            body->wakeUp();
            break;
        }
    }
    if (q == p) return;
    body->setPosition(q);
    body->setVelocity(v);
    if (velocityUtil) velocityUtil->Reset(); // the move back is no speed
}

float LetterBlock::speed() const {
    return velocityUtil ? velocityUtil->speed : 0.0f;
}

void LetterBlock::SetLetter(const std::string& l) {
    letter = l;
    gameObject().setName(l);
    for (auto& t : letterTexts)
        if (t) t->text = l;
}

void LetterBlock::Destruct() {
    stacked = false;
    destructed = true;
    // A hop onto the stack may still be in flight: it stops where the cube is, so the cube tumbles
    // from there, and it never lands (no snap to the stack, no pick-up feedback).
    stackJump.kill(false);
    transform().setParent(nullptr, true);
    if (auto* body = getComponent<lx::Rigidbody>()) {
        body->setIsKinematic(false);
        body->wakeUp();
    }
    startCoroutine(DestructCheck());
}

lx::Co LetterBlock::DestructCheck() {
    for (;;) {
        co_await lx::waitSeconds(5.0);
        if (destructed && !stacked) {
            lx::scene().destroy(&gameObject());
            co_return;
        }
    }
}

void LetterBlock::DoCorrect() {
    if (correct) return;
    correct = true;
    if (orvixFeel) orvixFeel->Play("CorrectLetter");
}

} // namespace Code

LX_REGISTER_COMPONENT(Code::LetterBlock, "LetterBlock")
