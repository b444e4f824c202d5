#pragma once
// How a simulated player reads, reacts and steers: the parameters of the autoplay bot's skill levels,
// authored in data/SkillModels.json, each group of them one stated assumption that can be switched off.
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
    /// On a first attempt, seconds beyond reading to solve the question, plus seconds per letter of
    /// the answer; and the chance of not solving it until a board shows half its letters.
    float solveSeconds = 0;
    float solvePerLetter = 0;
    float unsolvedChance = 0;
    /// Seconds before acting on a new target, plus up to this much more (half-normal spread).
    float reactionSeconds = 0;
    float reactionSpread = 0;
    /// Seconds per cube looked at while choosing the next one (through (N+1)/(K+1) of N on screen).
    float searchSecondsPerCube = 0;
    /// Share of the screen's height, from the top, that the question bar hides; seconds a cube seen
    /// is remembered. Sight is limited only while the "view" assumption is on.
    float coveredTopShare = 0;
    float memorySeconds = 0;
    /// Standard deviation of the heading error on a new target, in degrees.
    float headingErrorDegrees = 0;
    /// Standard deviation of the wobble through the approach, in degrees, and the corrections per
    /// second that redraw it (the error never decays on its own).
    float headingWobbleDegrees = 0;
    float correctionsPerSecond = 0;
    /// Chance, per chosen cube, of going for one the board does not need.
    float wrongTargetChance = 0;
    /// Chance, per chosen cube, of taking a look-alike (C/G, O/Q/D, É/E...) for a needed letter.
    float lookAlikeChance = 0;
    /// Share of decisions during which the runner stands still.
    float standStillShare = 0;
    /// Chance per second of a pause, and its mean length in seconds.
    float pausesPerSecond = 0;
    float pauseSeconds = 0;
    /// Fastest turn of the joystick direction, degrees per second (0: instant).
    float turnDegreesPerSecond = 0;
    /// Whether the model sees only what the camera shows (set from the "view" assumption).
    bool limitedView = false;
    /// Whether the runner's first attempt at the level is played (the word must be solved first);
    /// false plays it as a retry. Not authored: set by whoever plays.
    bool firstAttempt = false;

    bool perfect() const;

    static void describe(lx::Fields<SkillModel>& f) {
        f("name", &SkillModel::name)("readingSeconds", &SkillModel::readingSeconds)(
            "readingPerWord", &SkillModel::readingPerWord)("solveSeconds", &SkillModel::solveSeconds)(
            "solvePerLetter", &SkillModel::solvePerLetter)("unsolvedChance", &SkillModel::unsolvedChance)(
            "reactionSeconds", &SkillModel::reactionSeconds)("reactionSpread", &SkillModel::reactionSpread)(
            "searchSecondsPerCube", &SkillModel::searchSecondsPerCube)(
            "coveredTopShare", &SkillModel::coveredTopShare)("memorySeconds", &SkillModel::memorySeconds)(
            "headingErrorDegrees", &SkillModel::headingErrorDegrees)("headingWobbleDegrees",
                                                                     &SkillModel::headingWobbleDegrees)(
            "correctionsPerSecond", &SkillModel::correctionsPerSecond)("wrongTargetChance",
                                                                       &SkillModel::wrongTargetChance)(
            "lookAlikeChance", &SkillModel::lookAlikeChance)("standStillShare", &SkillModel::standStillShare)(
            "pausesPerSecond", &SkillModel::pausesPerSecond)("pauseSeconds", &SkillModel::pauseSeconds)(
            "turnDegreesPerSecond", &SkillModel::turnDegreesPerSecond);
    }
};

/// One assumption about people: the parameters it sets, why, and whether it is on.
struct SkillAssumption {
    std::string name;
    bool on = true;
    std::vector<std::string> fields;
    std::string why;

    static void describe(lx::Fields<SkillAssumption>& f) {
        f("name", &SkillAssumption::name)("on", &SkillAssumption::on)("fields", &SkillAssumption::fields)(
            "why", &SkillAssumption::why);
    }
};

/// The data asset "SkillModels": every skill level by name, and the assumptions behind them.
class SkillModels : public lx::DataAsset {
  public:
    std::vector<SkillAssumption> assumptions;
    std::vector<SkillModel> models;

    static void describe(lx::Fields<SkillModels>& f) {
        f("assumptions", &SkillModels::assumptions)("models", &SkillModels::models);
    }

    /// The model of this name from data/SkillModels.json, checked against the human floors
    /// (lx::ContentError naming the file and field when it is missing, unknown or below a floor),
    /// with the assumptions that are off in the file or named in `without` switched off.
    static SkillModel load(const std::string& name, const std::vector<std::string>& without = {});
    /// Checks every model of the asset; throws lx::ContentError on the first problem.
    void check() const;
    /// Names in the asset's order.
    std::vector<std::string> names() const;
    /// Whether the assumption that sets this field is switched off in the file.
    bool fieldOff(const std::string& field) const;
};

/// `m` with the named assumption's parameters zeroed ("view" also gives it full sight). Throws
/// lx::ContentError for an unknown name.
void switchOff(SkillModel& m, const SkillAssumption& a);

} // namespace Code
