#include "puzzle/AlphabetController.h"

#include "flow/OrvixFeel.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Stats.h"
#include "platform/core/World.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/TextUnits.h"
#include "puzzle/WordArea.h"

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
    SpawnLetterBlocks();
    WordAreasInit();
}

void AlphabetController::SpawnLetterBlocks() {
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
                break;
            }
    for (auto& w : wordAreas)
        if (w) w->Setup(targetWord);
}

lx::Co AlphabetController::RespawnSequence(lx::Vec3 position) {
    lx::Ref<AlphabetController> self(this);
    lx::Vec2 wait = Data().config.reSpawnRandomDuration;
    co_await lx::waitSeconds(lx::random::range(wait.x, wait.y));
    if (self) self->AddBlock(position);
}

WordArea* AlphabetController::GetWordAreaByName(const std::string& playerName) const {
    for (auto& w : wordAreas)
        if (w && w->playerName == playerName) return w.get();
    return nullptr;
}

bool AlphabetController::Check(const std::string& playerName, const std::string& letter) {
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

void AlphabetController::AddBlock(lx::Vec3 position) {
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
    lx::GameObject* go = lx::scene().instantiate(*prefab, &transform());
    LetterBlock* block = go ? go->getComponent<LetterBlock>() : nullptr;
    if (!block) {
        lx::log::error("the letter cube template has no LetterBlock", &gameObject());
        if (go) lx::scene().destroyImmediate(go);
        return;
    }
    block->SetLetter(GetLetter());
    go->transform().setPosition(position);
    letterBlocks.emplace_back(block);
    lx::stats::add(lx::stats::Counter::CubesSpawned);
    if (block->orvixFeel) block->orvixFeel->Play("spawn");
}

std::string AlphabetController::GetLetter() {
    if (targetAlphabet.empty()) return {};
    return targetAlphabet[static_cast<size_t>(lx::random::range(0, static_cast<int>(targetAlphabet.size())))];
}

void AlphabetController::FillAlphabet() {
    alphabet.clear();
    for (char c = 'A'; c <= 'Z'; ++c)
        alphabet.emplace_back(1, c);
}

void AlphabetController::GenerateTargetAlphabet() {
    targetAlphabet.clear();
    std::u16string word = Text::toUnits(targetWord);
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
        std::vector<lx::Transform*> kids = transform().children();
        for (lx::Transform* k : kids)
            lx::scene().destroyImmediate(&k->gameObject());
    }
}

void AlphabetController::UpdateTargetWord() {
    gameObject().setName("ALPHABET" + targetWord);
}

} // namespace Code

LX_REGISTER_COMPONENT(Code::AlphabetController, "AlphabetController")
