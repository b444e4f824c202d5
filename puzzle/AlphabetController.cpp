/*
 * Fills a field with letter cubes drawn from a pool and keeps the letters that the boards still
 * need in play. onCreate collects the boards, then Init spawns the grid, gives the boards their
 * word and relabels cubes where a needed letter is absent. During play RespawnSequence brings
 * replacements through AddBlock, while Check and ClearWordArea pass a runner's request to the
 * board of that name. The same grid and boards also yield the bounds that runners may move in.
 */
#include "puzzle/AlphabetController.h"

#include "flow/OrvixFeel.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Stats.h"
#include "platform/core/World.h"
#include "puzzle/LetterArea.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/TextUnits.h"
#include "puzzle/WordArea.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Code {

void AlphabetController::onCreate() {
    wordAreas.clear();
    for (WordArea* w : lx::scene().findObjectsOfType<WordArea>())
        wordAreas.emplace_back(w);
    letterBlocks.clear();
}

void AlphabetController::onStart() {
    Init();
}

void AlphabetController::Init() {
    // Drops the cached bounds so that the next RunnerBounds call measures the field again. The
    // order below matters: SupplyNeededLetters relabels cubes that must already exist, for slots
    // that must already know their letters.
    bounds_.reset();
    SpawnLetterBlocks();
    WordAreasInit();
    // A round that opens without a letter some board needs stalls until chance brings it.
    SupplyNeededLetters();
}

std::vector<std::string> AlphabetController::NeededLetters() const {
    // Each letter is listed once, in the order the boards and slots are walked: open slots A, N,
    // N, A give A, N. Completed slots ask for nothing.
    std::vector<std::string> out;
    for (auto& w : wordAreas) {
        if (!w) continue;
        for (auto& slot : w->slots())
            if (slot && !slot->isComplete &&
                std::find(out.begin(), out.end(), slot->neededLetter) == out.end())
                out.push_back(slot->neededLetter);
    }
    return out;
}

bool AlphabetController::InPool(const std::string& letter) const {
    return std::find(targetAlphabet.begin(), targetAlphabet.end(), letter) != targetAlphabet.end();
}

std::vector<std::string> AlphabetController::StarvedLetters() const {
    std::vector<std::string> out;
    std::vector<std::string> needed = NeededLetters();
    if (needed.empty()) return out;
    std::vector<bool> seen(needed.size(), false);
    for (auto& ref : letterBlocks) {
        const LetterBlock* b = ref.get();
        // A stacked cube still counts as in play, since it can yet be delivered. One cube is
        // enough to cover a letter, however many slots wait for it.
        if (!b || b->delivered || b->lost()) continue;
        auto it = std::find(needed.begin(), needed.end(), b->letter);
        if (it != needed.end()) seen[static_cast<size_t>(it - needed.begin())] = true;
    }
    for (size_t k = 0; k < needed.size(); ++k)
        if (!seen[k]) out.push_back(needed[k]);
    return out;
}

// Changes letters on cubes that lie on the field and never adds a cube. The starved list is taken
// once, but the spare cubes are gathered afresh for each letter, so a cube that has just received
// a needed letter is not picked as unneeded for the next one.
void AlphabetController::SupplyNeededLetters() {
    std::vector<std::string> needed = NeededLetters();
    auto isNeeded = [&](const std::string& l) {
        return std::find(needed.begin(), needed.end(), l) != needed.end();
    };
    auto lying = [](const LetterBlock* b) { return b && !b->stacked && !b->delivered && !b->lost(); };
    for (const std::string& letter : StarvedLetters()) {
        // A letter that the pool does not hold is left alone, here as in AddBlock.
        if (!InPool(letter)) continue;
        std::vector<LetterBlock*> spare;
        for (auto& ref : letterBlocks)
            if (lying(ref.get()) && !isNeeded(ref->letter)) spare.push_back(ref.get());
        if (spare.empty()) {
            // Every cube shows a needed letter: take one whose letter another cube shows too.
            for (auto& ref : letterBlocks) {
                if (!lying(ref.get())) continue;
                // The count includes the cube itself, so more than one means a twin exists. With
                // cubes A, A, N either A may change, but not the N, so the last copy of a letter
                // is never taken.
                int copies = 0;
                for (auto& other : letterBlocks)
                    if (lying(other.get()) && other->letter == ref->letter) ++copies;
                if (copies > 1) spare.push_back(ref.get());
            }
        }
        // Nothing was changed for this letter, so the remaining letters would find no spare cube
        // either.
        if (spare.empty()) return;
        spare[static_cast<size_t>(lx::random::range(0, static_cast<int>(spare.size())))]->SetLetter(letter);
    }
}

AlphabetController::Extent AlphabetController::CurrentExtent() const {
    Extent e;
    if (size.x > 0 && size.y > 0) {
        const lx::Vec3 p = transform().position();
        // The last of n cells lies n - 1 steps away: 5 columns from x = -3 at a spacing of 1.5 end
        // at 3. The min and max below keep the range in order when the spacing is negative.
        const float x1 = p.x + space.x * static_cast<float>(size.x - 1);
        const float z1 = p.z + space.y * static_cast<float>(size.y - 1);
        e.field = glm::vec4(std::min(p.x, x1), std::max(p.x, x1), std::min(p.z, z1), std::max(p.z, z1));
    }
    std::vector<WordArea*> boards;
    for (auto& w : wordAreas)
        if (w) boards.push_back(w.get());
    // With no boards collected, for instance when this is asked before onCreate, the scene is
    // searched directly.
    if (wordAreas.empty()) boards = lx::scene().findObjectsOfType<WordArea>();
    for (WordArea* w : boards) {
        auto x = w->AreaX();
        auto far = w->FarZ();
        // A board that cannot give both its width and its far edge has no say in the bounds.
        if (x && far) e.boards.emplace_back(x->x, x->y, *far);
    }
    return e;
}

Orvix::Utils::Boundaries AlphabetController::Narrowed(const Orvix::Utils::Boundaries& gameData,
                                                      const Extent& extent) {
    Orvix::Utils::Boundaries b = gameData;
    // One infinite or NaN edge makes the whole sum non-finite. Such bounds, and reversed ones, go
    // back unchanged, because std::clamp needs its low limit not to exceed its high one.
    if (!std::isfinite(b.xmin + b.xmax + b.zmin + b.zmax) || b.xmin > b.xmax || b.zmin > b.zmax) return b;
    if (!extent.field && extent.boards.empty()) return b;
    // Starting from an empty range lets the first field or board set the edges. At least one of
    // them exists at this point, so no infinity is left over.
    float xlo = std::numeric_limits<float>::infinity(), xhi = -xlo, zhi = -xlo;
    if (extent.field) {
        xlo = extent.field->x - kPastEdge;
        xhi = extent.field->y + kPastEdge;
        zhi = extent.field->w + kPastEdge;
    }
    for (const glm::vec3& board : extent.boards) {
        // Boards count to their exact sides, without the margin the field gets; only their far
        // edge is given one. The near edge, zmin, is not narrowed at all.
        xlo = std::min(xlo, board.x);
        xhi = std::max(xhi, board.y);
        zhi = std::max(zhi, board.z + kPastEdge);
    }
    // Never wider than the game data's; a level lying outside them is the level check's to report.
    b.xmin = std::clamp(xlo, gameData.xmin, gameData.xmax);
    // The low limit is the new xmin, so xmax cannot end up below it.
    b.xmax = std::clamp(xhi, b.xmin, gameData.xmax);
    b.zmax = std::clamp(zhi, gameData.zmin, gameData.zmax);
    return b;
}

Orvix::Utils::Boundaries AlphabetController::RunnerBounds() {
    // The field and its boards stay put for the level's life: worked out once (again only when the
    // game data's bounds are changed, as the tuning panel and tests may).
    const auto& from = Data().config.characterMovementBounds;
    if (!bounds_ || !(boundsFrom_ == from)) {
        bounds_ = Narrowed(from, CurrentExtent());
        boundsFrom_ = from;
    }
    return *bounds_;
}

Orvix::Utils::Boundaries AlphabetController::LevelBounds(const Orvix::Utils::Boundaries& gameData) {
    // Without a controller in the level the game data's bounds apply as they are.
    if (AlphabetController* field = Instance()) return field->RunnerBounds();
    return gameData;
}

void AlphabetController::SpawnLetterBlocks() {
    // An empty grid asks for no cubes, so an empty pool is an error only when there are cells to
    // fill. The flag set here also keeps AddBlock from reporting it again.
    if (targetAlphabet.empty() && size.x > 0 && size.y > 0) {
        lx::log::error("the letter pool (targetAlphabet) is empty; no cubes are spawned", &gameObject());
        emptyPoolReported = true;
        return;
    }
    for (int i = 0; i < size.x; ++i)
        for (int j = 0; j < size.y; ++j) {
            if (!HasCell(i, j)) continue;
            lx::Vec3 p = transform().position();
            AddBlock(
                lx::Vec3(p.x + space.x * static_cast<float>(i), p.y, p.z + space.y * static_cast<float>(j)));
        }
}

// Rows of the mask run along z and characters along x. With "##." and "#" as rows, cell (2, 0) is
// a hole because of the dot, and (1, 1) because its row is too short. Missing rows are holes too,
// while a wholly empty mask means a full grid.
bool AlphabetController::HasCell(int i, int j) const {
    if (mask.empty()) return true;
    if (j < 0 || j >= static_cast<int>(mask.size())) return false;
    const std::string& row = mask[static_cast<size_t>(j)];
    return i >= 0 && i < static_cast<int>(row.size()) && row[static_cast<size_t>(i)] != '.';
}

void AlphabetController::WordAreasInit() {
    // Runners, boards, piles and carriers pair up by name, first match first: a second board of the
    // same name would never be used, so say so.
    for (size_t i = 0; i < wordAreas.size(); ++i)
        for (size_t k = 0; k < i; ++k)
            if (wordAreas[i] && wordAreas[k] && wordAreas[i]->playerName == wordAreas[k]->playerName) {
                lx::log::error("duplicate runner name \"" + wordAreas[i]->playerName + "\": the board " +
                                   wordAreas[i]->name() + " is never used; " + wordAreas[k]->name() +
                                   " comes first",
                               &wordAreas[i]->gameObject());
                // One report per board is enough, and it names the earliest board with that name.
                break;
            }
    for (auto& w : wordAreas)
        if (w) w->Setup(targetWord);
}

// The position is taken by value because the coroutine outlives the caller's statement. The Ref is
// tested after the wait, as the controller may have been destroyed in the meantime.
lx::Co AlphabetController::RespawnSequence(lx::Vec3 position) {
    lx::Ref<AlphabetController> self(this);
    lx::Vec2 wait = Data().config.reSpawnRandomDuration;
    co_await lx::waitSeconds(lx::random::range(wait.x, wait.y));
    if (self) self->AddBlock(position, true);
}

// The first match wins, and nullptr means that no living board has the name.
WordArea* AlphabetController::GetWordAreaByName(const std::string& playerName) const {
    for (auto& w : wordAreas)
        if (w && w->playerName == playerName) return w.get();
    return nullptr;
}

bool AlphabetController::Check(const std::string& playerName, const std::string& letter) {
    // The board decides; a runner without a board is logged and treated as a wrong letter.
    if (WordArea* w = GetWordAreaByName(playerName)) return w->CheckLetter(letter);
    lx::log::error("no answer board for the runner \"" + playerName + "\"", &gameObject());
    return false;
}

void AlphabetController::ClearWordArea(const std::string& playerName) {
    if (WordArea* w = GetWordAreaByName(playerName)) {
        w->Clear();
        return;
    }
    lx::log::error("no answer board for the runner \"" + playerName + "\"", &gameObject());
}

void AlphabetController::AddBlock(lx::Vec3 position, bool respawn) {
    if (targetAlphabet.empty()) {
        // Reported once: a respawn per pick-up would otherwise repeat it all round.
        if (!emptyPoolReported)
            lx::log::error("the letter pool (targetAlphabet) is empty; no cube is spawned", &gameObject());
        emptyPoolReported = true;
        return;
    }
    const lx::PrefabRef& prefab = Data().config.letterBlockPrefab;
    if (!prefab) {
        if (!cubeTemplateReported)
            lx::log::error("no letter cube template (letterBlockPrefab) in the configuration", &gameObject());
        cubeTemplateReported = true;
        return;
    }
    // Cubes become children of this object, which is how ClearLetterBlocks finds them.
    lx::GameObject* go = lx::scene().instantiate(*prefab, &transform());
    LetterBlock* block = go ? go->getComponent<LetterBlock>() : nullptr;
    if (!block) {
        lx::log::error("the letter cube template has no LetterBlock", &gameObject());
        // The instance is of no use without its LetterBlock, so it is removed before it can be
        // left on the field.
        if (go) lx::scene().destroyImmediate(go);
        return;
    }
    // A replacement brings a letter some board waits for and no cube in play shows; every other
    // cube draws from the pool.
    std::string letter;
    // This runs before the new cube joins letterBlocks, so the cube's own starting letter cannot
    // hide a shortage. The first starved letter in the pool is taken, and the others wait for
    // later replacements.
    if (respawn)
        for (const std::string& l : StarvedLetters())
            if (InPool(l)) {
                letter = l;
                break;
            }
    block->SetLetter(letter.empty() ? GetLetter() : letter);
    go->transform().setPosition(position);
    block->home = position;
    letterBlocks.emplace_back(block);
    lx::stats::add(lx::stats::Counter::CubesSpawned);
    if (block->orvixFeel) block->orvixFeel->Play("spawn");
}

// Repeats in the pool raise a letter's odds: from A, N, N, A, K an N comes up two times in five.
std::string AlphabetController::GetLetter() {
    if (targetAlphabet.empty()) return {};
    return targetAlphabet[static_cast<size_t>(lx::random::range(0, static_cast<int>(targetAlphabet.size())))];
}

// Only the 26 plain capitals are added. GenerateTargetAlphabet and AddRandomLetter draw from this
// list, so it has to be filled before they run.
void AlphabetController::FillAlphabet() {
    alphabet.clear();
    for (char c = 'A'; c <= 'Z'; ++c)
        alphabet.emplace_back(1, c);
}

void AlphabetController::GenerateTargetAlphabet() {
    targetAlphabet.clear();
    std::u16string word = Text::toUnits(targetWord);
    // A word of 4 units with difficult at 3 gives a pool of 12: the word's own letters in upper
    // case first, then 8 random ones. At 0 or below the pool stays empty. The product is worked
    // out in long long so that large settings do not overflow an int.
    const long long n = static_cast<long long>(word.size()) * difficult;
    for (long long k = 0; k < n; ++k) {
        if (k < static_cast<long long>(word.size())) {
            targetAlphabet.push_back(Text::toUpper(Text::fromUnits(std::u16string_view(&word[k], 1))));
        } else if (!alphabet.empty()) {
            targetAlphabet.push_back(
                alphabet[static_cast<size_t>(lx::random::range(0, static_cast<int>(alphabet.size())))]);
        } else {
            lx::log::error("alphabet is empty; the pool holds only the word's letters", &gameObject());
            break;
        }
    }
}

// Adds to the pool only: no cube appears, but later draws may pick the letter.
void AlphabetController::AddRandomLetter() {
    if (alphabet.empty()) {
        lx::log::error("alphabet is empty; no letter added", &gameObject());
        return;
    }
    targetAlphabet.push_back(
        alphabet[static_cast<size_t>(lx::random::range(0, static_cast<int>(alphabet.size())))]);
}

void AlphabetController::ClearLetterBlocks() {
    while (transform().childCount() > 0) {
        // Works on a copy, since destroying a child alters the parent's own list. Every child
        // goes, not just cubes, and the outer loop goes round again if any are left.
        std::vector<lx::Transform*> kids = transform().children();
        for (lx::Transform* k : kids)
            lx::scene().destroyImmediate(&k->gameObject());
    }
}

// Renames the object only, so "ANNA" gives "ALPHABETANNA"; the pool and the boards keep what they
// had.
void AlphabetController::UpdateTargetWord() {
    gameObject().setName("ALPHABET" + targetWord);
}

} // namespace Code

LX_REGISTER_COMPONENT(Code::AlphabetController, "AlphabetController")
