#pragma once
// Builds level templates: the letter field, one answer board per runner with a slot per letter,
// its trash pile and carrier, and the runners themselves from their template.
#include "platform/content/Fields.h"
#include "platform/core/Math.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Code::Authoring {

/// A level description the tool refuses; the message is meant for the person at the keyboard.
struct AuthoringError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RunnerPlan {
    RunnerPlan() = default;
    RunnerPlan(std::string runnerName, std::string templateName)
        : name(std::move(runnerName)), templatePath(std::move(templateName)) {}
    /// playerName shared by the runner, its carrier, board and trash pile.
    std::string name;
    /// Template the runner object comes from; empty: the player's for the first runner, the rivals' after.
    std::string templatePath;
    /// A rival's pace (share of the running speed) and targeting style; 0 and "" keep the template's.
    float speedFactor = 0;
    std::string style;
};

struct LevelPlan {
    /// Name of the level's root object.
    std::string name = "Level";
    std::string word;
    /// The word's language ("en", "tr"...): it decides the capitals on the cubes and slots.
    std::string language = "en";
    std::string question;
    /// PNG inside the content root, or "emoji:<character>".
    std::string picture;
    /// Field columns (x, along world X) and rows (y, along world Z).
    glm::ivec2 size{5, 6};
    /// World units between cubes along X and Z.
    lx::Vec2 spacing{1.5f, 1.5f};
    int difficulty = 2;
    /// Extra random letters appended to the pool.
    int randomLetters = 0;
    /// World units between the slots of a board.
    float slotSpacing = 1.1f;
    std::vector<RunnerPlan> runners;
    /// The field's shape: "rect", "holes", "patches" or "lanes".
    std::string shape = "rect";
    /// Filler letters that look like letters of the word (G for C, Q for O...).
    int decoys = 0;
    /// Most a single letter may be of the pool; fillers are drawn to keep under it.
    double maxLetterShare = 0.15;
};

/// The rows of the field's mask for a shape ("rect" gives none). Throws AuthoringError for an
/// unknown shape.
std::vector<std::string> shapeMask(const std::string& shape, glm::ivec2 size);
/// Rebuilds the pool's fillers (the entries after the word's letters): `decoys` look-alikes of the
/// word's letters first, then letters drawn from `alphabet`, never past `maxShare` of the pool for
/// any letter while another letter is still under it.
void drawFillers(std::vector<std::string>& pool, size_t wordLetters, const std::vector<std::string>& alphabet,
                 int decoys, double maxShare);

/// The word in composed form, checked: letters only, not empty, each letter's capital in
/// `language` one letter. Throws AuthoringError.
std::string checkedWord(const std::string& word, const std::string& language = "en");
/// Throws AuthoringError naming the first problem of the description.
void validate(const LevelPlan& plan);
/// The colour of the i-th runner (its figure, board frame and trash pile): the first runner, the
/// player's, is always the same blue; the rivals after it take distinct colours in turn.
lx::Color runnerColor(size_t i);
/// Builds the level in a scratch world and returns its template document (validated first).
lx::Json buildLevel(const LevelPlan& plan);
/// What an existing level document says, so an update keeps what the command line leaves out.
/// Throws AuthoringError naming the field when one has the wrong type.
LevelPlan readLevel(const lx::Json& doc);
/// Whether a document is a level: its root carries a Level component.
bool isLevel(const lx::Json& doc);
/// The file of a level content name ("LevelPrefabs/Level1"); any other name is refused, and so is
/// one that leaves the content root.
std::filesystem::path levelFile(const std::string& contentName);
/// Writes the document to the content name's file (through a temporary file, then renamed).
std::filesystem::path writeLevel(const std::string& contentName, const lx::Json& doc);

} // namespace Code::Authoring
