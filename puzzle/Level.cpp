#include "puzzle/Level.h"

#include "puzzle/AlphabetController.h"

namespace Code {

void Level::onCreate() {
    // The field lays out its grid on first activation, after this creation step of the same batch.
    if (auto* field = AlphabetController::Instance()) {
        field->targetWord = targetWord;
        field->language = language;
    }
}

} // namespace Code

LX_REGISTER_COMPONENT(Code::Level, "Level")
