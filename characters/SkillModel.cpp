/*
 * Checks the authored skill levels and hands out one of them by name. load() reads the asset, runs
 * check() over it, then copies the wanted model and zeroes the fields of the assumptions that are
 * off in the data or named in `without`. Two tables drive this: kParams ties a field's name to its
 * member and upper limit, and kFloors holds minimums for the models named like people. A checker
 * registered at static initialization runs the same check() with the rest of the game data.
 */
#include "characters/SkillModel.h"
#include "platform/content/Content.h"

#include "flow/LevelLoader.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace Code {

LX_REGISTER_ASSET(SkillModels, "SkillModels")

bool SkillModel::perfect() const {
    // coveredTopShare, memorySeconds, correctionsPerSecond and pauseSeconds are not tested here,
    // so a model that sets only those still counts as perfect.
    return readingSeconds == 0 && readingPerWord == 0 && solveSeconds == 0 && solvePerLetter == 0 &&
           unsolvedChance == 0 && reactionSeconds == 0 && reactionSpread == 0 && searchSecondsPerCube == 0 &&
           headingErrorDegrees == 0 && headingWobbleDegrees == 0 && wrongTargetChance == 0 &&
           lookAlikeChance == 0 && standStillShare == 0 && pausesPerSecond == 0 &&
           turnDegreesPerSecond == 0 && !limitedView;
}

namespace {

struct Param {
    const char* name;
    float SkillModel::*field;
    float hi;
};
// Looked up by name for assumptions and floors, and walked in full for the range check. A field
// left out gets no range check, and an assumption that names it is refused.
constexpr Param kParams[] = {
    {"readingSeconds", &SkillModel::readingSeconds, 60},
    {"readingPerWord", &SkillModel::readingPerWord, 10},
    {"solveSeconds", &SkillModel::solveSeconds, 60},
    {"solvePerLetter", &SkillModel::solvePerLetter, 10},
    {"unsolvedChance", &SkillModel::unsolvedChance, 1},
    {"reactionSeconds", &SkillModel::reactionSeconds, 10},
    {"reactionSpread", &SkillModel::reactionSpread, 10},
    {"searchSecondsPerCube", &SkillModel::searchSecondsPerCube, 1},
    {"coveredTopShare", &SkillModel::coveredTopShare, 0.9f},
    {"memorySeconds", &SkillModel::memorySeconds, 600},
    {"headingErrorDegrees", &SkillModel::headingErrorDegrees, 90},
    {"headingWobbleDegrees", &SkillModel::headingWobbleDegrees, 90},
    {"correctionsPerSecond", &SkillModel::correctionsPerSecond, 100},
    {"wrongTargetChance", &SkillModel::wrongTargetChance, 1},
    {"lookAlikeChance", &SkillModel::lookAlikeChance, 1},
    {"standStillShare", &SkillModel::standStillShare, 1},
    {"pausesPerSecond", &SkillModel::pausesPerSecond, 10},
    {"pauseSeconds", &SkillModel::pauseSeconds, 10},
    {"turnDegreesPerSecond", &SkillModel::turnDegreesPerSecond, 100000},
};

const Param* param(const std::string& name) {
    for (auto& p : kParams)
        if (name == p.name) return &p;
    return nullptr;
}

// Human-factors floors: a model named like a person may be tuned, but not faster or surer than people
// (while the assumption behind a field is on).
struct Floor {
    const char* model;
    const char* field;
    float min;
};
constexpr Floor kFloors[] = {
    {"novice", "readingSeconds", 1.0f},       {"novice", "readingPerWord", 0.3f},
    {"novice", "reactionSeconds", 0.7f},      {"novice", "headingErrorDegrees", 15.0f},
    {"novice", "wrongTargetChance", 0.15f},   {"novice", "searchSecondsPerCube", 0.025f},
    {"novice", "headingWobbleDegrees", 8.0f}, {"novice", "solveSeconds", 2.0f},
    {"novice", "lookAlikeChance", 0.10f},     {"novice", "standStillShare", 1.0f / 3},
    {"casual", "readingSeconds", 0.5f},       {"casual", "readingPerWord", 0.25f},
    {"casual", "reactionSeconds", 0.5f},      {"casual", "headingErrorDegrees", 8.0f},
    {"casual", "wrongTargetChance", 0.05f},   {"casual", "searchSecondsPerCube", 0.025f},
    {"casual", "headingWobbleDegrees", 5.0f}, {"casual", "solveSeconds", 1.0f},
    {"casual", "lookAlikeChance", 0.05f},     {"casual", "standStillShare", 1.0f / 3},
};

const char* kFile = "data/SkillModels.json";

} // namespace

// One switched-off assumption is enough to lift a field's floor, even if another that is on lists
// the same field.
bool SkillModels::fieldOff(const std::string& field) const {
    for (auto& a : assumptions)
        if (!a.on)
            for (auto& f : a.fields)
                if (f == field) return true;
    return false;
}

void SkillModels::check() const {
    std::set<std::string> seen, named;
    for (size_t i = 0; i < assumptions.size(); ++i) {
        const SkillAssumption& a = assumptions[i];
        std::string at = std::string(kFile) + ": assumptions[" + std::to_string(i) + "]";
        if (a.name.empty()) throw lx::ContentError(at + ".name: empty");
        if (!named.insert(a.name).second)
            throw lx::ContentError(at + ".name: \"" + a.name + "\" given twice");
        for (auto& f : a.fields)
            if (!param(f)) throw lx::ContentError(at + ".fields: \"" + f + "\" is not a skill parameter");
    }
    for (size_t i = 0; i < models.size(); ++i) {
        const SkillModel& m = models[i];
        std::string at = kFile;
        at.append(": models[").append(std::to_string(i)).append("]");
        if (m.name.empty()) throw lx::ContentError(at + ".name: empty");
        if (!seen.insert(m.name).second) throw lx::ContentError(at + ".name: \"" + m.name + "\" given twice");
        for (auto& p : kParams) {
            float v = m.*p.field;
            // Written as a negated range so that NaN fails too. A wrongTargetChance of 1.2 is
            // refused because its limit is 1.
            if (!(v >= 0 && v <= p.hi))
                throw lx::ContentError(at + "." + p.name + ": " + std::to_string(v) + " is outside 0.." +
                                       std::to_string(p.hi));
        }
        for (auto& f : kFloors) {
            if (m.name != f.model || fieldOff(f.field)) continue;
            // param() is not tested for nullptr here, so each field named in kFloors must also
            // stand in kParams.
            float v = m.*(param(f.field)->field);
            if (v < f.min)
                throw lx::ContentError(at + "." + f.field + ": " + std::to_string(v) + " is below the " +
                                       f.model + " floor of " + std::to_string(f.min));
        }
    }
}

std::vector<std::string> SkillModels::names() const {
    std::vector<std::string> out;
    for (auto& m : models)
        out.push_back(m.name);
    return out;
}

void switchOff(SkillModel& m, const SkillAssumption& a) {
    // Zero means no delay or error for most fields, which is how an assumption is taken out of a
    // model.
    for (auto& f : a.fields)
        if (const Param* p = param(f)) m.*(p->field) = 0;
    // limitedView is a flag, not a float in kParams, so the assumption's name switches it instead
    // of its field list.
    if (a.name == "view") m.limitedView = false;
}

SkillModel SkillModels::load(const std::string& name, const std::vector<std::string>& without) {
    auto all = lx::Content::get().load<SkillModels>("SkillModels");
    // Floors are checked before `without` is applied, so a caller may take a model below them for
    // one run, while the data itself may do so only by turning an assumption off.
    all->check();
    // A misspelt name is an error here; otherwise the model would run with the assumption still
    // on.
    for (auto& w : without) {
        bool known = false;
        for (auto& a : all->assumptions)
            known = known || a.name == w;
        if (!known) throw lx::ContentError(std::string(kFile) + ": no assumption named \"" + w + "\"");
    }
    for (auto& m : all->models)
        if (m.name == name) {
            // The changes go into a copy, so the loaded asset keeps its authored values.
            SkillModel out = m;
            // A person sees only what the camera shows; the perfect bot sees everything.
            bool human = !out.perfect();
            // Must come after perfect(), which reads this flag too. As `human` is settled before
            // any switch-off, a novice with its errors all zeroed keeps the limited view while
            // "view" is on.
            out.limitedView = false;
            for (auto& a : all->assumptions) {
                bool off = !a.on;
                for (auto& w : without)
                    off = off || w == a.name;
                if (off)
                    switchOff(out, a);
                else if (a.name == "view" && human)
                    out.limitedView = true;
            }
            return out;
        }
    std::string known;
    for (auto& n : all->names())
        known += (known.empty() ? "" : ", ") + n;
    std::string message = kFile;
    message.append(": no skill model named \"")
        .append(name)
        .append("\" (there are: ")
        .append(known)
        .append(")");
    throw lx::ContentError(message);
}

namespace {
// Checked with the rest of the game data at boot and by `lexirun check`, so a broken model is found
// before --autoplay or sim meets it. A content root without the file plays; only those need it.
std::vector<std::string> checkSkillModels() {
    try {
        // Anything at its name is read (and a link or a FIFO refused, as loading would).
        std::error_code ec;
        if (!std::filesystem::exists(
                std::filesystem::symlink_status(lx::Content::get().resolve("data/SkillModels"), ec)))
            return {};
        lx::Content::get().load<SkillModels>("SkillModels")->check();
    } catch (const std::exception& e) {
        // check() stops at the first problem, so at most one message comes back; an empty list
        // means no problem.
        return {e.what()};
    }
    return {};
}
// The comma expression makes the registration run as this constant is initialized, with no call
// needed elsewhere.
const bool registered = (Code::Base::LevelLoader::SetGameDataChecker(checkSkillModels, "skills"), true);
} // namespace

} // namespace Code
