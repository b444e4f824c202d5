#include "puzzle/LetterBlock.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tween.h"
#include "platform/ui/TextMesh.h"
#include "presentation/OrvixFeel.h"
#include "utils/VelocityUtil.h"

namespace Code {

LetterBlock::LetterBlock() = default;
LetterBlock::~LetterBlock() = default;

void LetterBlock::onCreate() {
    letterTexts.clear();
    for (lx::TextMesh* t : getComponentsInChildren<lx::TextMesh>())
        letterTexts.emplace_back(t);
    orvixFeel.reset(getComponent<OrvixFeel>());
    velocityUtil = std::make_unique<Orvix::Utils::VelocityUtil>(&transform());
}

void LetterBlock::onFrame() {
    if (velocityUtil) velocityUtil->Update();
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
    // A jump onto the stack may still be in flight; finish it here, or it would keep steering the
    // cube after it has left its anchor.
    lx::tween::kill(transform(), true);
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
