#pragma once
// How a simulated player reads, reacts and steers: the parameters of the autoplay bot's skill levels,
// authored in data/SkillModels.json.
#include "platform/content/Fields.h"

#include <string>
#include <vector>

namespace Code {

/// One skill level. All zero (the "expert") is the perfect bot: no reading, no delay, no error.
struct SkillModel {
    std::string name;
    /// Seconds spent reading at the start of the round, plus seconds per word of the question.
    float readingSeconds = 0;
    float readingPerWord = 0;
    /// Seconds before acting on a new target, plus up to this much more (half-normal spread).
    float reactionSeconds = 0;
    float reactionSpread = 0;
    /// Standard deviation of the heading error on a new target, in degrees.
    float headingErrorDegrees = 0;
    /// Seconds over which the finger corrects that error (time constant; 0 keeps it).
    float headingCorrectionSeconds = 0;
    /// Chance, per chosen cube, of going for one the board does not need.
    float wrongTargetChance = 0;
    /// Chance per second of a pause, and its mean length in seconds.
    float pausesPerSecond = 0;
    float pauseSeconds = 0;
    /// Fastest turn of the joystick direction, degrees per second (0: instant).
    float turnDegreesPerSecond = 0;

    bool perfect() const;

    static void describe(lx::Fields<SkillModel>& f) {
        f("name", &SkillModel::name)("readingSeconds", &SkillModel::readingSeconds)(
            "readingPerWord", &SkillModel::readingPerWord)("reactionSeconds", &SkillModel::reactionSeconds)(
            "reactionSpread", &SkillModel::reactionSpread)("headingErrorDegrees",
                                                           &SkillModel::headingErrorDegrees)(
            "headingCorrectionSeconds",
            &SkillModel::headingCorrectionSeconds)("wrongTargetChance", &SkillModel::wrongTargetChance)(
            "pausesPerSecond", &SkillModel::pausesPerSecond)("pauseSeconds", &SkillModel::pauseSeconds)(
            "turnDegreesPerSecond", &SkillModel::turnDegreesPerSecond);
    }
};

/// The data asset "SkillModels": every skill level by name.
class SkillModels : public lx::DataAsset {
  public:
    std::vector<SkillModel> models;

    static void describe(lx::Fields<SkillModels>& f) { f("models", &SkillModels::models); }

    /// The model of this name from data/SkillModels.json, checked against the human floors
    /// (lx::ContentError naming the file and field when it is missing, unknown or below a floor).
    static SkillModel load(const std::string& name);
    /// Checks every model of the asset; throws lx::ContentError on the first problem.
    void check() const;
    /// Names in the asset's order.
    std::vector<std::string> names() const;
};

} // namespace Code
