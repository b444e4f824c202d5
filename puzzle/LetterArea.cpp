/*
 * Captures each set sprite's colour once at creation; Revert writes those back and leaves
 * isComplete and isCorrect unchanged.
 */
#include "puzzle/LetterArea.h"

namespace Code {

void LetterArea::onCreate() {
    if (outR) outColor = outR->color;
    if (inR) inColor = inR->color;
}

void LetterArea::Revert() {
    if (outR) outR->color = outColor;
    if (inR) inR->color = inColor;
}

} // namespace Code

LX_REGISTER_COMPONENT(Code::LetterArea, "LetterArea")
