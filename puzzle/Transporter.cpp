#include "puzzle/Transporter.h"

#include "flow/OrvixFeel.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Touch.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tween.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/LetterBlock.h"
#include "utils/VectorExtensionMethods.h"
#include "utils/VelocityUtil.h"

#include <algorithm>
#include <cmath>

namespace Code {

namespace {
// A cube's hop onto the stack: never lower than a visible arc, never absurdly high; 0.5 s long.
constexpr float kMinJumpHeight = 2.5f;
constexpr float kMaxJumpHeight = 100.0f;
constexpr float kJumpSeconds = 0.5f;
// Share of the gap to the carrier's measured motion closed every physics step (smooths jitter).
constexpr float kMotionSmoothing = 0.2f;
// Each carried cube adds this much to how strongly motion winds the sway up.
constexpr float kSwayPerCube = 0.1f;
// Scale of the anchors' tilt in degrees, before the division by (cubes + 1)^2 that keeps tall
// stacks from folding over.
constexpr float kTiltScale = 500.0f;
// A finger counts as dragging once its scaled movement this frame is at least 0.00001 long (squared).
constexpr float kDragThresholdSquared = 9.99999944e-11f;
} // namespace

LX_REGISTER_COMPONENT(Code::Transporter, "Transporter")

Transporter::Transporter() = default;
Transporter::~Transporter() = default;

Transporter* Transporter::FindByPlayerName(const std::string& name) {
    for (Transporter* t : lx::scene().findObjectsOfType<Transporter>())
        if (t->playerName == name) return t;
    return nullptr;
}

void Transporter::onCreate() {
    partList = {};
    velocityUtil = std::make_unique<Orvix::Utils::VelocityUtil>(transform());
}

float Transporter::JumpHeight(float blockJumpPower, int32_t stackPosition) {
    return std::clamp(blockJumpPower * float(stackPosition), kMinJumpHeight, kMaxJumpHeight);
}

bool Transporter::CanTake(const lx::Transform* cube) const {
    for (auto& p : partList)
        if (p.get() == cube) return true;
    // A cube riding another stack stays there: taking it would leave it on two stacks at once.
    if (auto* block = cube ? cube->gameObject().getComponent<LetterBlock>() : nullptr;
        block && block->stacked)
        return false;
    return stackIndex >= 0 && size_t(stackIndex) < transporterChilds.size() && transporterChilds[stackIndex];
}

bool Transporter::AddPart(lx::Transform* other) {
    if (!other) return false;
    for (auto& p : partList)
        if (p.get() == other) return false;
    // The stack never outgrows its anchors, and never takes a cube off another stack.
    if (!CanTake(other)) return false;
    LetterBlock* cube = other->gameObject().getComponent<LetterBlock>();

    if (auto* rb = other->gameObject().getComponentInChildren<lx::Rigidbody>(true)) rb->setIsKinematic(true);
    if (cube && !cube->destructed) {
        if (auto* field = AlphabetController::Instance())
            startCoroutine(field->RespawnSequence(other->position()));
    }
    if (cube) cube->stacked = true;
    partList.emplace_back(other);

    lx::Transform& anchor = *transporterChilds[stackIndex];
    other->setParent(&anchor, true);
    other->setRotation(lx::lookRotation(anchor.forward(), lx::kUp));
    const auto& cfg = Data().config;
    lx::Vec3 destination =
        Orvix::Utils::VectorExtensionMethods::WithY(lx::Vec3(0), cfg.letterBagSpace * float(stackIndex)) +
        cfg.stackOffset;
    if (cube && cube->orvixFeel) cube->orvixFeel->Play("collectingStart");
    float h = JumpHeight(cfg.blockJumpPower, stackIndex);
    lx::Ref<LetterBlock> cubeRef(cube);
    lx::Ref<Transporter> self(this);
    lx::Tween jump =
        lx::tween::jumpLocal(*other, destination, h, 1, kJumpSeconds, false).onComplete([cubeRef, self] {
            if (cubeRef && cubeRef->orvixFeel) cubeRef->orvixFeel->Play("collectingEnd");
            if (self)
                if (auto* feel = self->getComponent<OrvixFeel>()) feel->Play("addStack");
        });
    if (cube) cube->stackJump = jump;
    stackIndex += 1;
    return true;
}

LetterBlock* Transporter::TakeLetterBLock() {
    if (partList.empty()) return nullptr;
    lx::Ref<lx::Transform> top = partList.back();
    partList.pop_back();
    stackIndex -= 1;
    return top ? top->gameObject().getComponent<LetterBlock>() : nullptr;
}

void Transporter::Destruct() {
    auto parts = std::move(partList);
    partList = {};
    stackIndex = 0;
    // The cube's own Destruct stops a hop still in the air before it detaches.
    for (auto& p : parts)
        if (p)
            if (auto* cube = p->gameObject().getComponent<LetterBlock>()) cube->Destruct();
}

void Transporter::onPhysicsStep() {
    float dt = lx::time().fixedDeltaTime;
    velocityUtil->Update(dt);
    motion = motion + (velocityUtil->Motion() - motion) * kMotionSmoothing;
    const auto& cfg = Data().config;
    int n = int(partList.size());
    oscillationAngleX = oscillationAngleX + (dt * motion.x * cfg.oscillation) * (float(n) * kSwayPerCube);
    oscillationAngleZ = oscillationAngleZ + (dt * motion.z * cfg.oscillation) * (float(n) * kSwayPerCube);

    int limit = std::min<int>(n, int(transporterChilds.size()));
    float D = float((n + 1) * (n + 1));
    for (int i = 0; i < limit; ++i) {
        if (!transporterChilds[i]) continue;
        float f = float(i) / float(n) + 1.0f;
        float X = oscillationAngleX * f * kTiltScale / D;
        float Z = oscillationAngleZ * f * kTiltScale / D;
        transporterChilds[i]->setLocalEulerAngles(lx::Vec3(-std::abs(Z), 0, X));
    }

    // The player's dragging finger keeps the sway alive longer; the factor is the same for every carrier.
    float factor = cfg.oscillationCorrectSpeed;
    if (auto* touch = lx::World::current().findSystem<lx::TouchSystem>()) {
        auto on = touch->touching();
        if (!on.empty()) {
            lx::Vec2 d = on.front()->scaledDelta();
            if (glm::dot(d, d) >= kDragThresholdSquared) factor = cfg.oscillationSpeed;
        }
    }
    oscillationAngleX *= factor;
    oscillationAngleZ *= factor;
}

} // namespace Code
