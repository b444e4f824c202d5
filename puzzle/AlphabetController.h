#pragma once
// The letter field: a grid of letter cubes drawn from the level's pool, refilled where runners
// take cubes, and the registry of the answer boards.
#include "flow/DataBehaviour.h"
#include "platform/content/Fields.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "puzzle/LevelLimits.h"
#include "utils/Boundaries.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lx {
/// Integer pairs are authored as [x, y].
template <> struct Codec<glm::ivec2> {
    static void read(const Json& j, glm::ivec2& v, LoadContext& c) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer())
            c.fail("expected two integers [x, y], found " + jsonTypeName(j));
        v = {j[0].get<int>(), j[1].get<int>()};
    }
    static Json write(glm::ivec2 v, const GameObject*) { return Json::array({v.x, v.y}); }
};
} // namespace lx

namespace Code {

class LetterBlock;
class WordArea;

class AlphabetController : public Orvix::DataBehaviour<AlphabetController> {
  public:
    /// The level's answer word (handed over by the level record when it is created).
    std::string targetWord;
    /// Columns along world X (x) and rows along world Z (y).
    glm::ivec2 size{0, 0};
    /// World units between neighbouring cubes along X (x) and Z (y).
    lx::Vec2 space{0, 0};
    /// Letters filler letters are drawn from ("A" to "Z").
    std::vector<std::string> alphabet;
    /// The pool every spawned cube draws its letter from; duplicates weight the draw.
    std::vector<std::string> targetAlphabet;
    /// Pool size factor: the pool holds word length x difficult letters.
    int32_t difficult = 0;
    /// The field's shape: one text per row (along +Z), one character per column, '.' for a cell
    /// without a cube (holes, separate patches, lanes). Empty: the whole rectangle.
    std::vector<std::string> mask;

    static void describe(lx::Fields<AlphabetController>& f) {
        f("targetWord", &AlphabetController::targetWord, Limits::checkWord);
        f("size", &AlphabetController::size, Limits::checkFieldSize);
        f("space", &AlphabetController::space, Limits::checkSpacing);
        f("alphabet", &AlphabetController::alphabet, Limits::checkPool);
        f("targetAlphabet", &AlphabetController::targetAlphabet, Limits::checkPool);
        f("difficult", &AlphabetController::difficult, Limits::checkDifficulty);
        f("mask", &AlphabetController::mask, lx::MaxItems{Limits::kFieldSide});
    }

    /// Collects the answer boards active now.
    void onCreate() override;
    /// Lays out the grid and sets up every board with the word.
    void onStart() override;

    /// Same steps as the first activation.
    void Init();
    /// Spawns the whole grid from the field's position towards +X and +Z (the cells of the mask).
    void SpawnLetterBlocks();
    /// Whether the cell of column i, row j holds a cube.
    bool HasCell(int i, int j) const;
    /// Sets up every board with targetWord.
    void WordAreasInit();
    /// Waits a random time, then spawns a fresh cube at `position`; run on whoever starts it.
    lx::Co RespawnSequence(lx::Vec3 position);
    /// Reserves a slot on the named runner's board; false when none is free or no board matches.
    bool Check(const std::string& playerName, const std::string& letter);
    /// Drops the reservations of the named runner's board.
    void ClearWordArea(const std::string& playerName);
    /// The first board of that runner, or nullptr.
    WordArea* GetWordAreaByName(const std::string& playerName) const;

    // Authoring.
    /// Rebuilds alphabet as "A" to "Z".
    void FillAlphabet();
    /// Rebuilds the pool: the word's letters upper-cased, then filler letters.
    void GenerateTargetAlphabet();
    /// Appends one random letter of alphabet to the pool.
    void AddRandomLetter();
    /// Destroys every child of the field at once.
    void ClearLetterBlocks();
    /// Names the field's object "ALPHABET" followed by the word.
    void UpdateTargetWord();

    /// Letters some board still needs that no cube in play shows: none lies in the field or loose,
    /// rides a stack or is on its way to one. In the order of the first board needing them.
    std::vector<std::string> StarvedLetters() const;
    /// Gives cubes lying in the field the letters the boards need that none of them shows, each
    /// taken from a cube whose letter no board needs (or, failing that, a letter shown twice).
    void SupplyNeededLetters();

    /// Where this level's runners may go: the game data's movement bounds, narrowed to the field
    /// and the boards, so that a short field leaves no grass past its boards to run on.
    Orvix::Utils::Boundaries RunnerBounds();
    /// The current level's RunnerBounds, or `gameData` when no field is in play.
    static Orvix::Utils::Boundaries LevelBounds(const Orvix::Utils::Boundaries& gameData);

    /// What the field and its boards cover, seen from above (empty parts are none).
    struct Extent {
        /// The grid's outer cubes' centres, x from and to, z from and to.
        std::optional<glm::vec4> field;
        /// Per board: its area's x from and to, and its far side's z (FarZ).
        std::vector<glm::vec3> boards;
    };
    /// How far past the outer cubes of the field and the far side of a board a runner may step.
    static constexpr float kPastEdge = 1.5f;
    /// `gameData` narrowed to `extent`: x to the field's and boards' sides, the far z to the last
    /// row of cubes or the farthest board (each kPastEdge further); the near z stays, as runners
    /// start before the field. Unbounded bounds and an empty extent are kept as they are.
    static Orvix::Utils::Boundaries Narrowed(const Orvix::Utils::Boundaries& gameData, const Extent& extent);
    /// This field's and its boards' extent (the boards found in the scene when none are collected).
    Extent CurrentExtent() const;

    /// Every cube spawned, in spawn order.
    const std::vector<lx::Ref<LetterBlock>>& blocks() const { return letterBlocks; }
    /// The boards collected when the field was created.
    const std::vector<lx::Ref<WordArea>>& boards() const { return wordAreas; }

  private:
    /// `respawn`: a replacement, which brings a starved letter when there is one.
    void AddBlock(lx::Vec3 position, bool respawn = false);
    std::string GetLetter();
    /// Letters the boards' open slots need, each once, in board and slot order.
    std::vector<std::string> NeededLetters() const;
    bool InPool(const std::string& letter) const;

    std::vector<lx::Ref<LetterBlock>> letterBlocks;
    std::vector<lx::Ref<WordArea>> wordAreas;
    // Spawning repeats all round; each problem is reported once.
    bool emptyPoolReported = false;
    bool cubeTemplateReported = false;
    // RunnerBounds worked out once, and the game data's bounds it was worked out from.
    std::optional<Orvix::Utils::Boundaries> bounds_;
    Orvix::Utils::Boundaries boundsFrom_;
};

} // namespace Code
