#include "puzzle/LetterBlock.h"

#include "flow/OrvixFeel.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tween.h"
#include "platform/ui/TextMesh.h"
#include "utils/VelocityUtil.h"

#include <algorithm>
#include <cmath>

namespace Code {

LetterBlock::LetterBlock() = default;
LetterBlock::~LetterBlock() = default;

void LetterBlock::onCreate() {
    letterTexts.clear();
    for (lx::TextMesh* t : getComponentsInChildren<lx::TextMesh>())
        letterTexts.emplace_back(t);
    orvixFeel.reset(getComponent<OrvixFeel>());
    velocityUtil = std::make_unique<Orvix::Utils::VelocityUtil>(&transform());
    // A cube appears at rest where it is put: measured from the origin it would read as fast and
    // could not be picked up by a runner standing on its spot.
    velocityUtil->Reset();
}

void LetterBlock::onPhysicsStep() {
    // Physics moves cubes only in its steps: sampled per frame, most samples would read 0.
    if (velocityUtil) velocityUtil->Update(lx::time().fixedDeltaTime);
    if (destructed && !stacked) KeepOnField();
}

void LetterBlock::KeepOnField() {
    auto* body = getComponent<lx::Rigidbody>();
    if (!body || body->isKinematic()) return;
    const auto& b = Data().config.characterMovementBounds;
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
    // A jump onto the stack may still be in flight: stop it where the cube is (it tumbles from
    // there), or it would keep steering the cube after it has left its anchor.
    lx::tween::kill(transform(), false);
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
