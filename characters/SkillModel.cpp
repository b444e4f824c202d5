#include "characters/SkillModel.h"
#include "platform/content/Content.h"

#include "flow/LevelLoader.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace Code {

LX_REGISTER_ASSET(SkillModels, "SkillModels")

bool SkillModel::perfect() const {
    return readingSeconds == 0 && readingPerWord == 0 && reactionSeconds == 0 && reactionSpread == 0 &&
           headingErrorDegrees == 0 && wrongTargetChance == 0 && pausesPerSecond == 0 &&
           turnDegreesPerSecond == 0;
}

namespace {

// Human-factors floors: a model named like a person may be tuned, but not faster or surer than people.
struct Floor {
    const char* name;
    float reading, perWord, reaction, heading, wrong;
};
constexpr Floor kFloors[] = {
    {"novice", 1.0f, 0.3f, 0.5f, 15.0f, 0.15f},
    {"casual", 0.5f, 0.25f, 0.35f, 8.0f, 0.05f},
};

const char* kFile = "data/SkillModels.json";

} // namespace

void SkillModels::check() const {
    std::set<std::string> seen;
    for (size_t i = 0; i < models.size(); ++i) {
        const SkillModel& m = models[i];
        std::string at = kFile;
        at.append(": models[").append(std::to_string(i)).append("]");
        if (m.name.empty()) throw lx::ContentError(at + ".name: empty");
        if (!seen.insert(m.name).second) throw lx::ContentError(at + ".name: \"" + m.name + "\" given twice");
        auto field = [&](const char* f, float v, float lo, float hi) {
            if (!(v >= lo && v <= hi))
                throw lx::ContentError(at + "." + f + ": " + std::to_string(v) + " is outside " +
                                       std::to_string(lo) + ".." + std::to_string(hi));
        };
        field("readingSeconds", m.readingSeconds, 0, 60);
        field("readingPerWord", m.readingPerWord, 0, 10);
        field("reactionSeconds", m.reactionSeconds, 0, 10);
        field("reactionSpread", m.reactionSpread, 0, 10);
        field("headingErrorDegrees", m.headingErrorDegrees, 0, 90);
        field("headingCorrectionSeconds", m.headingCorrectionSeconds, 0, 60);
        field("wrongTargetChance", m.wrongTargetChance, 0, 1);
        field("pausesPerSecond", m.pausesPerSecond, 0, 10);
        field("pauseSeconds", m.pauseSeconds, 0, 10);
        field("turnDegreesPerSecond", m.turnDegreesPerSecond, 0, 100000);
        for (auto& f : kFloors) {
            if (m.name != f.name) continue;
            auto floor = [&](const char* what, float v, float min) {
                if (v < min)
                    throw lx::ContentError(at + "." + what + ": " + std::to_string(v) + " is below the " +
                                           f.name + " floor of " + std::to_string(min));
            };
            floor("readingSeconds", m.readingSeconds, f.reading);
            floor("readingPerWord", m.readingPerWord, f.perWord);
            floor("reactionSeconds", m.reactionSeconds, f.reaction);
            floor("headingErrorDegrees", m.headingErrorDegrees, f.heading);
            floor("wrongTargetChance", m.wrongTargetChance, f.wrong);
        }
    }
}

std::vector<std::string> SkillModels::names() const {
    std::vector<std::string> out;
    for (auto& m : models)
        out.push_back(m.name);
    return out;
}

SkillModel SkillModels::load(const std::string& name) {
    auto all = lx::Content::get().load<SkillModels>("SkillModels");
    all->check();
    for (auto& m : all->models)
        if (m.name == name) return m;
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
        return {e.what()};
    }
    return {};
}
const bool registered = (Code::Base::LevelLoader::SetGameDataChecker(checkSkillModels, "skills"), true);
} // namespace

} // namespace Code
