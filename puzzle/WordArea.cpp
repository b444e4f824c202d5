/*
 * Runs one runner's answer board. Setup collects the slots and looks up the pile and carrier by
 * playerName; after that CheckLetter reserves slots and FillLetterArea settles each delivered cube
 * in a slot or on the pile, adds the points and raises EndGame once the word is full. Reserved and
 * complete are flags on the slots themselves, so the counts are worked out from them on each call.
 * Generate lays out the slots Setup later collects, and the geometry queries measure the trigger
 * box, slots and pile. BoardLinks holds hooks that stay empty until other code assigns them.
 */
#include "puzzle/WordArea.h"

#include "flow/DataContainer.h"
#include "flow/OrvixEvents.h"
#include "flow/OrvixFeel.h"
#include "flow/PlayerScore.h"
#include "flow/Rules.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tween.h"
#include "platform/ui/MaterialColor.h"
#include "puzzle/BoardLinks.h"
#include "puzzle/LetterArea.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/TextUnits.h"
#include "puzzle/Transporter.h"
#include "puzzle/Trash.h"

#include <algorithm>
#include <cmath>

namespace Code {

namespace {

// Wrong cubes turn white: the colour of the first thing that draws the cube.
void paintWhite(lx::GameObject& cube) {
    const lx::Color white{1, 1, 1, 1};
    lx::GameObject* painted = nullptr;
    cube.visit(false, [&](const lx::GameObject& g) {
        if (g.getComponent<lx::MeshRenderer>() || g.getComponent<lx::MaterialColor>()) {
            // visit hands out const objects, but the cube came in as non-const, so writing through
            // this pointer is allowed.
            painted = const_cast<lx::GameObject*>(&g);
            return false;
        }
        return true;
    });
    if (!painted) return;
    if (auto* m = painted->getComponent<lx::MeshRenderer>()) m->color = white;
    if (auto* c = painted->getComponent<lx::MaterialColor>()) c->color = white;
}

} // namespace

Transporter* WordArea::carrier() const {
    return myTransporter.get();
}

// Must run before CheckLetter, which refuses until then. Running it again rebuilds the slot list
// and the links but keeps the points, trashCount and the flags on the slots.
void WordArea::Setup(const std::string& word) {
    // Emptied first, so a pile set earlier does not survive when no Trash matches playerName.
    trashHolder.reset();
    for (Trash* t : lx::scene().findObjectsOfType<Trash>())
        if (t->playerName == playerName) {
            trashHolder.reset(&t->transform());
            break;
        }
    targetWord = word;
    letterAreas.clear();
    for (LetterArea* a : getComponentsInChildren<LetterArea>())
        letterAreas.emplace_back(a);
    setUp = true;
    if (trashHolder) {
        trashPos = trashHolder->localPosition();
    } else {
        lx::log::error("no Trash with playerName \"" + playerName +
                           "\"; wrong letters pile up on the board itself",
                       &gameObject());
    }
    myTransporter.reset(Transporter::FindByPlayerName(playerName));
    if (!myTransporter)
        lx::log::error("no Transporter with playerName \"" + playerName +
                           "\"; delivered cubes fly without an arc",
                       &gameObject());
}

// A reservation belongs to a letter, not to a cube: with two A slots, two calls for "A" take one
// each and a third returns false.
bool WordArea::CheckLetter(const std::string& letter) {
    if (!setUp) return false;
    for (auto& ref : letterAreas) {
        LetterArea* a = ref.get();
        if (!a || a->isComplete || a->isCorrect || a->neededLetter != letter) continue;
        a->isCorrect = true;
        if (a->orvixFeel) a->orvixFeel->Play("HighLight");
        return true;
    }
    return false;
}

// Complete slots are left alone, while Revert runs on every open slot, reserved or not.
void WordArea::Clear() {
    for (auto& ref : letterAreas) {
        LetterArea* a = ref.get();
        if (!a || a->isComplete) continue;
        a->isCorrect = false;
        a->Revert();
    }
}

// Slot flags and points change at once and only the flight takes time, so a second cube delivered
// while the first is in the air already finds that slot taken.
void WordArea::FillLetterArea(LetterBlock* letterBlock) {
    if (!letterBlock) return;
    lx::Transform& cube = letterBlock->transform();
    // Finish a jump onto the stack that may still be running, so only the delivery moves the cube.
    lx::tween::kill(cube, true);
    cube.setParent(nullptr, true);

    LetterArea* slot = nullptr;
    for (auto& ref : letterAreas) {
        LetterArea* a = ref.get();
        // isCorrect is not asked for here: an open slot accepts a matching cube even if no pick-up
        // reserved it.
        if (a && !a->isComplete && a->neededLetter == letterBlock->letter) {
            slot = a;
            break;
        }
    }

    // The pile, or the board itself without one, is the default; a matching slot replaces it below
    // and keeps localEnd at zero, the slot's own origin.
    lx::Transform* destination = trashHolder ? trashHolder.get() : &transform();
    lx::Vec3 localEnd{0};
    // The cube's own size, not its size of the moment: a punch or its stack's may be under way, and
    // a slot shows its letter at the slot's size.
    lx::Vec3 scale = letterBlock->restScale();
    int32_t point = Rules::kSlotPoints;
    if (slot) {
        slot->isComplete = true;
        destination = &slot->transform();
        truePoint += Rules::kSlotPoints;
    } else {
        paintWhite(letterBlock->gameObject());
        // Raised before TrashSpot is asked, because that counts from 1: the first wrong cube gets
        // spot 1, the middle.
        trashCount += 1;
        point = Rules::kTrashPoints;
        failPoint += Rules::kTrashPoints;
        localEnd = TrashSpot(trashCount);
    }

    letterBlock->delivered = true;
    // Called after the slot flag, points and trashCount are updated, so the hook reads the board's
    // new state.
    if (auto& delivered = BoardLinks::delivered()) delivered(*this);

    if (auto* col = letterBlock->getComponent<lx::Collider>()) col->setEnabled(false);

    cube.setParent(destination, true);
    cube.setRotation(lx::lookRotation(destination->forward()));

    if (letterBlock->orvixFeel) letterBlock->orvixFeel->Play("jumpToWordStart");
    // The more cubes the carrier still counts, the higher the arc: a stackIndex of 3 gives three
    // times kBoardJumpPerCube, and 0 gives a flat flight.
    float height =
        myTransporter ? static_cast<float>(myTransporter->stackIndex) * Rules::kBoardJumpPerCube : 0.0f;
    // The cube or the board may be gone before the half-second flight ends, so the callback holds
    // Refs and checks each one before use.
    lx::Ref<LetterBlock> block(letterBlock);
    lx::Ref<WordArea> self(this);
    lx::tween::jumpLocal(cube, localEnd, height, 1, 0.5f, false)
        .onComplete([block, self, point, localEnd, scale] {
            LetterBlock* b = block.get();
            if (!b) return;
            if (b->orvixFeel) b->orvixFeel->Play("jumpToWordComplete");
            if (self) self->ShowPopup(*b, point);
            b->transform().setLocalPosition(localEnd);
            b->transform().setLocalScale(scale);
        });

    // Tested as the last cube takes off, not when it lands, so the round can end while that cube
    // is still flying.
    if (IsCompleteCheck()) {
        Orvix::RoundEnd end;
        end.finisher.reset(&gameObject());
        end.finisherName = playerName;
        end.playerWon = !IsRivalBoard();
        end.finisherPoints = Orvix::PlayerPoints{truePoint, failPoint};
        Orvix::OrvixEvents::EndGame(end);
    }
}

// For n = 7, k is 6: second layer, first corner, two steps up. For n = 17, k is 16 and the layer
// is capped at the third, so it shares the place of n = 12. Zero or less counts as 1.
lx::Vec3 WordArea::TrashSpot(int n) {
    // Five to a layer (the middle, then the corners of the pile's plate), at most three layers:
    // a long run of wrong letters widens the pile instead of raising it over the boards.
    constexpr float c = kTrashPlateHalf;
    static const lx::Vec3 spots[] = {{0, 0, 0}, {-c, 0, -c}, {c, 0, c}, {-c, 0, c}, {c, 0, -c}};
    const int k = std::max(n, 1) - 1;
    const int layer = std::min(k / 5, kTrashLayers - 1);
    return spots[k % 5] + lx::Vec3(0, Rules::kTrashStep * static_cast<float>(layer + 1), 0);
}

// Wrong cubes landing at 0, 0.1 and 0.2 s share one popup that reads 1, 2, 3. A popup that has
// been destroyed or is too old is replaced by a new one starting at 1.
void WordArea::ShowPopup(LetterBlock& block, int32_t point) {
    const lx::Vec3 at = block.transform().position();
    const double now = lx::time().time;
    // The popup's whole show lasts 0.5 s.
    if (point == 1 && trashPopup_ && now - trashPopupAt_ < 0.5) {
        trashPopupSum_ += point;
        // Restarting the clock keeps a run going for as long as each gap stays under half a
        // second.
        trashPopupAt_ = now;
        trashPopup_->transform().setPosition(at);
        if (auto& show = BoardLinks::showPoints()) show(*trashPopup_, trashPopupSum_);
        return;
    }
    const lx::PrefabRef& popup = Data().config.onePoint;
    if (!popup) return;
    lx::GameObject* go = lx::scene().instantiate(*popup, at, lx::Quat(1, 0, 0, 0));
    if (auto& show = BoardLinks::showPoints(); go && show) show(*go, point);
    // Only popups for wrong letters are remembered; one for a right letter stands alone and does
    // not break a run.
    if (point == 1) {
        trashPopup_.reset(go);
        trashPopupAt_ = now;
        trashPopupSum_ = point;
    }
}

namespace {
// A runner this far inside the area's near edge is sure to be in it; this far short of it, and this
// far inside the lane's sides, its trigger box (1.4 units wide) touches no area.
constexpr float kHomeInset = 0.6f;
constexpr float kApproach = 1.0f;
constexpr float kLaneInset = 0.8f;
} // namespace

// Keeps no state, so the caller asks again as the runner moves. With the board at x 4, z 10 and a
// box 4 wide and 6 deep, a runner at x 0 is sent to x 2.8, z 6; once at x 2.8 it is sent to z 7.6.
// The box is taken as centred on the board and its size is used unscaled.
lx::Vec3 WordArea::HomePoint(lx::Vec3 from) const {
    lx::Vec3 at = transform().position();
    const auto* box = getComponent<lx::BoxCollider>();
    if (!box || !box->isTrigger()) return lx::Vec3(at.x, from.y, at.z);
    lx::Vec3 half = box->size() * 0.5f;
    // Never negative: in a box narrower than 1.6 the clamp's bounds would otherwise swap, which
    // std::clamp does not allow.
    const float reach = std::max(0.0f, half.x - kLaneInset);
    const float x = std::clamp(from.x, at.x - reach, at.x + reach);
    const float nearZ = at.z - half.z;
    // Straight ahead of the area: step in. From the side: first to the front of its own lane,
    // outside every area, so the way home crosses no other runner's area.
    if (std::abs(from.x - x) <= 0.05f) return lx::Vec3(x, from.y, nearZ + std::min(kHomeInset, half.z));
    return lx::Vec3(x, from.y, nearZ - kApproach);
}

std::optional<float> WordArea::AreaNearZ() const {
    const auto* box = getComponent<lx::BoxCollider>();
    if (!box || !box->isTrigger()) return std::nullopt;
    return transform().position().z - box->size().z * 0.5f;
}

std::optional<lx::Vec2> WordArea::AreaX() const {
    const auto* box = getComponent<lx::BoxCollider>();
    if (!box || !box->isTrigger()) return std::nullopt;
    const float at = transform().position().x, half = box->size().x * 0.5f;
    return lx::Vec2(at - half, at + half);
}

std::optional<float> WordArea::FarZ() const {
    // Starts empty rather than at 0, so a board lying wholly at negative z still gets its true far
    // edge.
    std::optional<float> far;
    auto further = [&](float z) { far = far ? std::max(*far, z) : z; };
    // The slots as authored: this may be asked before Setup collects them.
    for (const LetterArea* a : getComponentsInChildren<LetterArea>())
        further(a->transform().position().z);
    // Before Setup the pile may not be linked yet, so it is then looked up by playerName without
    // storing it.
    const lx::Transform* pile = trashHolder.get();
    if (!pile)
        for (Trash* t : lx::scene().findObjectsOfType<Trash>())
            if (t->playerName == playerName) {
                pile = &t->transform();
                break;
            }
    if (pile) further(pile->position().z + kTrashPlateHalf);
    return far;
}

bool WordArea::InArea(lx::Vec3 p, float margin) const {
    const auto* box = getComponent<lx::BoxCollider>();
    if (!box || !box->isTrigger()) return false;
    // The margin widens every side, and a negative one shrinks the area. Points exactly on the
    // edge count as inside, and height is ignored.
    lx::Vec3 at = transform().position(), half = box->size() * 0.5f + margin;
    return std::abs(p.x - at.x) <= half.x && std::abs(p.z - at.z) <= half.z;
}

// Uses the slots Setup collected, so it is false before that. Slots at x -1, 0 and 1 with space 1
// and no margin cover x from -1.5 to 1.5; gaps in a short row count as covered.
bool WordArea::OverSlots(lx::Vec3 p, float margin) const {
    bool any = false;
    lx::Vec3 lo{0}, hi{0};
    for (auto& ref : letterAreas) {
        if (!ref) continue;
        lx::Vec3 q = ref->transform().position();
        // The first slot seeds both corners; starting from zero would stretch the box to the world
        // origin.
        lo = any ? glm::min(lo, q) : q;
        hi = any ? glm::max(hi, q) : q;
        any = true;
    }
    if (!any) return false;
    const float reach = space * 0.5f + margin;
    return p.x >= lo.x - reach && p.x <= hi.x + reach && p.z >= lo.z - reach && p.z <= hi.z + reach;
}

// isCorrect stays set once a slot is filled, so isComplete has to be tested as well.
int WordArea::ReservedCount() const {
    int reserved = 0;
    for (auto& ref : letterAreas)
        if (ref && ref->isCorrect && !ref->isComplete) ++reserved;
    return reserved;
}

int WordArea::CompleteCount() const {
    int complete = 0;
    for (auto& ref : letterAreas)
        if (ref && ref->isComplete) ++complete;
    return complete;
}

WordArea* WordArea::PlayerBoard() {
    for (auto* b : lx::scene().findObjectsOfType<WordArea>())
        if (!b->IsRivalBoard()) return b;
    return nullptr;
}

namespace {
// The round's result reports the player's points, read from the player's board.
const bool playerScoreRegistered = [] {
    // Runs during static initialization. The source gives no value without a world or a player's
    // board, which keeps "no board" distinct from zero points.
    Orvix::PlayerScore::source() = []() -> std::optional<Orvix::PlayerPoints> {
        if (!lx::World::hasCurrent()) return std::nullopt;
        WordArea* b = WordArea::PlayerBoard();
        if (!b) return std::nullopt;
        return Orvix::PlayerPoints{b->truePoint, b->failPoint};
    };
    return true;
}();
} // namespace

// The name test comes first, so "enemy" counts as a rival even while the rivalRunner hook is
// unset.
bool WordArea::IsRivalBoard() const {
    if (playerName == "enemy") return true;
    // With more rivals than the one named "enemy", any rival's finished board is still the player's loss.
    auto& rival = BoardLinks::rivalRunner();
    return rival && rival(playerName);
}

// A function-local static is built on first use, so other files can assign the hook during their
// own static initialization. Calling an empty std::function throws, so test it first.
std::function<bool(const std::string&)>& BoardLinks::rivalRunner() {
    static std::function<bool(const std::string&)> f;
    return f;
}

std::function<lx::Transform*(const std::string&)>& BoardLinks::runnerBody() {
    static std::function<lx::Transform*(const std::string&)> f;
    return f;
}

std::function<void(WordArea&)>& BoardLinks::delivered() {
    static std::function<void(WordArea&)> f;
    return f;
}

std::function<void(lx::GameObject&, int)>& BoardLinks::showPoints() {
    static std::function<void(lx::GameObject&, int)> f;
    return f;
}

// Compares units, not bytes: a composed CAFÉ takes five bytes in UTF-8 but needs four slots.
bool WordArea::IsCompleteCheck() const {
    return static_cast<size_t>(CompleteCount()) == Text::unitLength(targetWord);
}

// The middle of the extent, not the average: x positions 0, 1 and 5 give 2.5. An empty list or a
// null first entry gives the origin; later nulls are skipped.
lx::Vec3 WordArea::FindCenterOfTransforms(const std::vector<LetterArea*>& transforms) {
    if (transforms.empty() || !transforms.front()) return lx::Vec3(0);
    lx::Vec3 lo = transforms.front()->transform().position(), hi = lo;
    for (size_t i = 1; i < transforms.size(); ++i) {
        if (!transforms[i]) continue;
        lx::Vec3 p = transforms[i]->transform().position();
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return (lo + hi) * 0.5f;
}

void WordArea::Generate(const std::string& target) {
    // Removal has to be immediate, since the loop ends only when childCount drops to zero. Every
    // child goes, not just slots.
    while (transform().childCount() > 0)
        lx::scene().destroyImmediate(&transform().child(0)->gameObject());
    std::u16string units = Text::toUnits(target);
    // One slot per 16-bit unit, the same measure IsCompleteCheck uses. The new slots reach
    // letterAreas only through Setup.
    for (size_t i = 0; i < units.size(); ++i)
        SpawnLetterArea(Text::fromUnits(std::u16string_view(&units[i], 1)), static_cast<int>(i),
                        static_cast<int>(units.size()));
}

// With m = 7 and three per row there are three rows: letter 0 sits at x -1, z +1, letter 4 at the
// centre, and letter 6, alone in its row, at x 0, z -1, all times `space`.
void WordArea::SpawnLetterArea(const std::string& letter, int i, int m) {
    // Slots sit in rows along the board's x axis, centred on the board, `space` apart; a word
    // longer than a row goes on in the next row nearer the camera (-z), so it reads top down.
    const lx::PrefabRef& slotTemplate = Data().config.letterAreaPrefab;
    if (!slotTemplate) {
        lx::log::error("no letter slot template in the configuration", &gameObject());
        return;
    }
    lx::GameObject* go = lx::scene().instantiate(*slotTemplate, &transform());
    if (!go) return;
    go->setName(letter);
    // A slotsPerRow of zero, below zero or at least m means a single row; the lower bound of 1
    // keeps the divisions below from dividing by zero.
    const int perRow = slotsPerRow > 0 && slotsPerRow < m ? slotsPerRow : std::max(m, 1);
    const int rows = (m + perRow - 1) / perRow, row = i / perRow, col = i % perRow;
    const int inRow = std::min(perRow, m - row * perRow);
    go->transform().setLocalPosition(
        lx::Vec3((static_cast<float>(col) - static_cast<float>(inRow - 1) * 0.5f) * space, 0,
                 (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * space));
    if (auto* a = go->getComponent<LetterArea>()) a->neededLetter = letter;
}

} // namespace Code

LX_REGISTER_COMPONENT(Code::WordArea, "WordArea")
