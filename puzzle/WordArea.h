#pragma once
// A runner's answer board: reserves slots for useful pick-ups, scores delivered cubes and ends
// the round when every letter of the word is in place.
#include "flow/DataBehaviour.h"
#include "platform/content/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "puzzle/LevelLimits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Code {

class LetterArea;
class LetterBlock;
class Transporter;

class WordArea : public Orvix::DataBehaviour<> {
  public:
    /// The runner this board belongs to.
    std::string playerName;
    /// The word the board spells (set by Setup).
    std::string targetWord;
    /// Parent of the board's trash pile (set by Setup).
    lx::Ref<lx::Transform> trashHolder;
    /// Slot spacing used when slots are laid out while authoring.
    float space = 1;
    /// Slots per row when slots are laid out while authoring; 0: the whole word in one row.
    int32_t slotsPerRow = 0;
    /// Wrong cubes thrown on the pile so far; also fixes the next one's height.
    int32_t trashCount = 0;
    /// Points for wrong letters (1 each) and right letters (10 each).
    int32_t failPoint = 0;
    int32_t truePoint = 0;
    /// Confetti effect object (authored; not used by the board itself).
    lx::Ref<lx::GameObject> conffeti;
    /// The runner's colour: its figure, this board's frame and its trash pile share it, and the
    /// HUD shows a rival's progress in it.
    lx::Color color{0.3f, 0.36f, 0.55f, 1};

    static void describe(lx::Fields<WordArea>& f) {
        f("playerName", &WordArea::playerName, Limits::checkName)(
            "targetWord", &WordArea::targetWord, Limits::checkWord)("trashHolder", &WordArea::trashHolder)(
            "space", &WordArea::space)("slotsPerRow", &WordArea::slotsPerRow)(
            "trashCount", &WordArea::trashCount)("failPoint", &WordArea::failPoint)(
            "truePoint", &WordArea::truePoint)("conffeti", &WordArea::conffeti)("color", &WordArea::color);
    }

    /// Finds the trash pile and carrier of this runner and collects the slots.
    void Setup(const std::string& word);
    /// Reserves and highlights the first free slot needing `letter`; false when there is none.
    bool CheckLetter(const std::string& letter);
    /// Drops every reservation of slots not yet complete.
    void Clear();
    /// Delivers one cube: into the first open slot for its letter, or onto the trash pile.
    void FillLetterArea(LetterBlock* letterBlock);
    /// Whether the board belongs to a rival runner: "enemy", or any runner driven by a rival controller.
    bool IsRivalBoard() const;
    /// The player's own board: the first active board that is not a rival's, or nullptr.
    static WordArea* PlayerBoard();
    /// Whether as many slots are complete as the word has characters.
    bool IsCompleteCheck() const;
    /// Slots filled so far.
    int CompleteCount() const;
    /// Open slots reserved by cubes the runner carries: the letters it brings home next.
    int ReservedCount() const;
    /// Where a runner at `from` heads to unload: straight ahead of the area, just inside its edge
    /// nearest the field; from beside the lane, first the point in front of the lane outside every
    /// area. The board's position when the board has no trigger box.
    lx::Vec3 HomePoint(lx::Vec3 from) const;
    /// World z of the area's edge nearest the field; none without a trigger box.
    std::optional<float> AreaNearZ() const;
    /// World x from and to of the area's sides; none without a trigger box.
    std::optional<lx::Vec2> AreaX() const;
    /// World z of the board's far side as a player sees it: its farthest slot or the far edge of
    /// its trash pile's plate; none with neither.
    std::optional<float> FarZ() const;
    /// Whether a world point lies inside the board's area (its trigger box grown by `margin`), seen
    /// from above.
    bool InArea(lx::Vec3 p, float margin = 0) const;
    /// Whether a world point lies over the slots' footprint (each slot `space` wide), grown by
    /// `margin`, seen from above; false without slots.
    bool OverSlots(lx::Vec3 p, float margin = 0) const;
    /// Centre of the box around the slots' world positions.
    static lx::Vec3 FindCenterOfTransforms(const std::vector<LetterArea*>& transforms);
    /// Authoring: clears the board and lays out one slot per character of `target`.
    void Generate(const std::string& target);
    /// Authoring: one slot for character `i` of an `m`-character word.
    void SpawnLetterArea(const std::string& letter, int i, int m);

    /// The slots Setup collected, in hierarchy order.
    const std::vector<lx::Ref<LetterArea>>& slots() const { return letterAreas; }
    /// Where the n-th trashed cube (from 1) lands on the pile, in the pile's frame.
    static lx::Vec3 TrashSpot(int n);
    /// Layers the pile grows to; later cubes land in the top layer's places.
    static constexpr int kTrashLayers = 3;
    /// How far the pile's outer cubes sit from its middle, along x and z.
    static constexpr float kTrashPlateHalf = 0.45f;
    /// The carrier Setup found, or nullptr.
    Transporter* carrier() const;
    /// Whether Setup has run.
    bool isSetUp() const { return setUp; }

  private:
    std::vector<lx::Ref<LetterArea>> letterAreas;
    lx::Ref<Transporter> myTransporter;
    lx::Vec3 trashPos{0};
    bool setUp = false;
    // Trashed cubes land 0.1 s apart, so their "+1"s would pile into one smudge: a popup still
    // showing is counted up instead of a new one drawn over it.
    lx::Ref<lx::GameObject> trashPopup_;
    double trashPopupAt_ = -1e9;
    int32_t trashPopupSum_ = 0;
    void ShowPopup(LetterBlock& block, int32_t point);
};

} // namespace Code
