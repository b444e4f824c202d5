#pragma once
// The level record: answer word, question, picture and the level-wide feedback player.
#include "flow/DataBehaviour.h"
#include "flow/OrvixFeel.h"
#include "platform/content/Fields.h"
#include "platform/core/Ref.h"
#include "puzzle/LevelLimits.h"

#include <string>

namespace Code {

class Level : public Orvix::DataBehaviour<Level> {
  public:
    /// The answer word of this level.
    std::string targetWord;
    /// The language the word is written in (a tag such as "en" or "tr"): it decides the word's
    /// capitals, so in Turkish and Azeri i is İ.
    std::string language = "en";
    /// Level-wide feedback player ("enterWordArea" / "exitWordArea" + runner name).
    lx::Ref<OrvixFeel> orvixFeel;
    /// The question shown while the level is played.
    std::string question;
    /// The question's picture.
    lx::Picture image;
    /// Difficulty for authoring; unused by the running game.
    int difficult = 0;

    /// Hands targetWord to the letter field.
    void onCreate() override;
    /// Authoring hook; does nothing in the running game.
    void Generate() {}

    static void describe(lx::Fields<Level>& f) {
        f("targetWord", &Level::targetWord, Limits::checkWord);
        f("language", &Level::language, Limits::checkLanguage);
        f("orvixFeel", &Level::orvixFeel);
        f("question", &Level::question, lx::MaxBytes{Limits::kQuestionBytes});
        f("image", &Level::image);
        f("difficult", &Level::difficult);
    }
};

} // namespace Code
