#pragma once
// One letter slot of an answer board: the letter it needs, and whether it is filled or reserved.
#include "flow/DataBehaviour.h"
#include "flow/OrvixFeel.h"
#include "platform/content/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/SpriteRenderer.h"

#include <string>

namespace Code {

class LetterArea : public Orvix::DataBehaviour<> {
  public:
    /// A correct cube sits in this slot (final for the level).
    bool isComplete = false;
    /// The letter this slot needs, upper case; compared exactly.
    std::string neededLetter;
    /// Plays "HighLight" when the slot is reserved.
    lx::Ref<OrvixFeel> orvixFeel;
    /// Reserved by a cube its runner carries.
    bool isCorrect = false;
    /// Outer and inner sprites of the slot.
    lx::Ref<lx::SpriteRenderer> outR;
    lx::Ref<lx::SpriteRenderer> inR;

    static void describe(lx::Fields<LetterArea>& f) {
        f("isComplete", &LetterArea::isComplete)("neededLetter", &LetterArea::neededLetter)(
            "orvixFeel", &LetterArea::orvixFeel)("isCorrect", &LetterArea::isCorrect)(
            "outR", &LetterArea::outR)("inR", &LetterArea::inR);
    }

    /// Remembers the sprite colours so a highlight can be undone.
    void onCreate() override;
    /// Puts both sprite colours back as they were when the slot was created.
    void Revert();

  private:
    lx::Color outColor;
    lx::Color inColor;
};

} // namespace Code
