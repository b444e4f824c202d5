#include "puzzle/LevelCheck.h"

#include "flow/GameConfig.h"
#include "flow/LevelLoader.h"
#include "flow/OrvixConsts.h"
#include "platform/content/Content.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/LetterArea.h"
#include "puzzle/Level.h"
#include "puzzle/LevelLimits.h"
#include "puzzle/TextUnits.h"
#include "puzzle/Trash.h"
#include "puzzle/WordArea.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace Code::LevelCheck {

namespace {

// Glyph coverage (16-bit units) of the text font the labels are drawn with, as its charset lists it.
constexpr char16_t kFontRanges[][2] = {
#include "puzzle/FontCoverage.inc"
};

struct Found {
    const lx::Component* component;
    const lx::TypeInfo* type;
    std::string where; // path of the owning object, as the loader writes it
};

// Every registered component of the active part of the built tree, in hierarchy order, with its
// object's path.
void collect(const lx::GameObject& go, const std::string& path, std::vector<Found>& out) {
    // The game's lookups see active objects only, so an inactive runner or board does not count.
    if (!go.activeInHierarchy()) return;
    const auto& comps = go.components();
    for (size_t i = 0; i < comps.size(); ++i) {
        const lx::TypeInfo* type = lx::TypeRegistry::get().typeOf(comps[i].get());
        if (!type) continue;
        std::string p =
            (path.empty() ? "" : path + ".") + "components[" + std::to_string(i) + "](" + type->name + ")";
        out.push_back({comps[i].get(), type, p});
    }
    const auto& kids = go.transform().children();
    for (size_t i = 0; i < kids.size(); ++i)
        collect(kids[i]->gameObject(),
                (path.empty() ? "" : path + ".") + "children[" + std::to_string(i) + "]", out);
}

// A field of a component found only by its registered type name (the characters sit above this layer).
std::string textField(const Found& f, std::string_view field) {
    const lx::FieldInfo* info = f.type->field(field);
    if (!info) return {};
    lx::Json j = info->write(f.type->componentObject(f.component), nullptr);
    return j.is_string() ? j.get<std::string>() : std::string();
}

bool onObjectWith(const Found& f, const std::vector<Found>& all, std::string_view type) {
    return std::any_of(all.begin(), all.end(), [&](const Found& o) {
        return o.type->name == type && &o.component->gameObject() == &f.component->gameObject();
    });
}

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

std::string joined(const std::vector<std::string>& units) {
    std::string s;
    for (auto& u : units)
        s += u;
    return s;
}

// "B, O, K": letters named one by one.
std::string listed(const std::vector<std::string>& units) {
    std::string s;
    for (auto& u : units)
        s += (s.empty() ? "" : ", ") + u;
    return s;
}

// How far past its bounds a runner reaches for a cube or a slot: about a cube's width.
constexpr float kReach = 1.5f;
// Half the width of a runner's trigger: how far past its bounds it touches an area.
constexpr float kRunnerHalf = 0.7f;

// The field's cubes and the boards' slots must lie where runners can get to them.
template <class Problem>
void checkReach(const Found* field, const std::vector<const Found*>& boards,
                const std::vector<const Found*>& piles, const Problem& problem) {
    std::shared_ptr<Orvix::SOCodes::GameConfig> config;
    try {
        config = lx::Content::get().load<Orvix::SOCodes::GameConfig>(
            Orvix::Editor::OrvixConsts::currentGameDataName);
    } catch (const std::exception&) {
        return; // the game data's own problem, reported where it is loaded
    }
    const Orvix::Utils::Boundaries& b = config->config.characterMovementBounds;
    auto reached = [&](lx::Vec3 p) {
        return p.x >= b.xmin - kReach && p.x <= b.xmax + kReach && p.z >= b.zmin - kReach &&
               p.z <= b.zmax + kReach;
    };
    auto at = [](lx::Vec3 p) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "(%g, %g)", double(p.x), double(p.z));
        return std::string(buf);
    };
    const std::string bounds = "the runners' bounds (x " + std::to_string(b.xmin) + " to " +
                               std::to_string(b.xmax) + ", z " + std::to_string(b.zmin) + " to " +
                               std::to_string(b.zmax) + " in data/" + config->assetName() + ".json)";
    if (field) {
        auto* ac = static_cast<const AlphabetController*>(field->type->componentObject(field->component));
        lx::Vec3 p = field->component->gameObject().transform().position();
        lx::Vec3 far(p.x + ac->space.x * float(std::max(ac->size.x - 1, 0)), p.y,
                     p.z + ac->space.y * float(std::max(ac->size.y - 1, 0)));
        for (lx::Vec3 corner : {p, far})
            if (!reached(corner)) {
                problem(field->where,
                        "a cube at " + at(corner) + " is out of the runners' reach, outside " + bounds);
                break;
            }
    }
    for (const Found* board : boards)
        for (const LetterArea* a : board->component->gameObject().getComponentsInChildren<LetterArea>()) {
            lx::Vec3 p = a->transform().position();
            if (!reached(p)) {
                problem(board->where,
                        "a slot at " + at(p) + " is out of the runners' reach, outside " + bounds);
                break;
            }
        }

    // The level's runners keep to its field and boards (as the game narrows the bounds): each
    // runner must still be able to step into its board's area.
    AlphabetController::Extent extent;
    if (field) {
        auto* ac = static_cast<const AlphabetController*>(field->type->componentObject(field->component));
        if (ac->size.x > 0 && ac->size.y > 0) {
            lx::Vec3 p = field->component->gameObject().transform().position();
            float x1 = p.x + ac->space.x * float(ac->size.x - 1),
                  z1 = p.z + ac->space.y * float(ac->size.y - 1);
            extent.field =
                glm::vec4(std::min(p.x, x1), std::max(p.x, x1), std::min(p.z, z1), std::max(p.z, z1));
        }
    }
    std::vector<std::pair<const Found*, float>> areas; // a board with a trigger, its near z
    for (const Found* board : boards) {
        auto* w = static_cast<const WordArea*>(board->type->componentObject(board->component));
        auto x = w->AreaX();
        auto nearZ = w->AreaNearZ();
        if (!x || !nearZ) continue;
        std::optional<float> far;
        for (const LetterArea* a : board->component->gameObject().getComponentsInChildren<LetterArea>())
            far = std::max(far.value_or(a->transform().position().z), a->transform().position().z);
        for (const Found* pile : piles) {
            auto* t = static_cast<const Trash*>(pile->type->componentObject(pile->component));
            if (t->playerName != w->playerName) continue;
            float z = pile->component->gameObject().transform().position().z + WordArea::kTrashPlateHalf;
            far = std::max(far.value_or(z), z);
            break;
        }
        if (!far) continue;
        extent.boards.emplace_back(x->x, x->y, *far);
        areas.emplace_back(board, *nearZ);
    }
    const Orvix::Utils::Boundaries level = AlphabetController::Narrowed(b, extent);
    for (auto& [board, nearZ] : areas)
        if (nearZ > level.zmax + kRunnerHalf) {
            char buf[256];
            std::snprintf(buf, sizeof buf,
                          "its area begins at z %g, past where this level's runners may go (z up to %g: "
                          "the farthest slot or trash pile and %g beyond), so its runner never unloads",
                          double(nearZ), double(level.zmax), double(AlphabetController::kPastEdge));
            problem(board->where, buf);
        }
}

} // namespace

bool drawable(char16_t unit) {
    for (auto& r : kFontRanges)
        if (unit >= r[0] && unit <= r[1]) return true;
    return false;
}

namespace {

// What the steps of one level's check share: the built tree's components and the problems so far.
struct Checking {
    std::string file;
    std::vector<Found> all;
    std::vector<std::string> problems;
    // Filled by the steps, read by the later ones.
    std::vector<std::string> expected; // one upper-case unit per slot, as the pool holds them
    bool wordOk = false;
    const Found* field = nullptr;
    std::set<std::string> pool;
    std::vector<const Found*> boards;
    std::set<std::string> boardNames;

    void problem(const std::string& where, const std::string& what) {
        problems.push_back(file + ": " + (where.empty() ? "" : where + ": ") + what);
    }
    std::vector<const Found*> ofType(std::string_view type) const {
        std::vector<const Found*> v;
        for (auto& f : all)
            if (f.type->name == type) v.push_back(&f);
        return v;
    }
};

// The word the boards are set up with (the level record's, which it hands to the field): it must
// be letters the game can draw on a cube.
void checkTheWord(Checking& c) {
    auto levels = c.ofType("Level");
    auto fields = c.ofType("AlphabetController");
    std::string word, wordWhere;
    if (!levels.empty()) {
        word = static_cast<const Level*>(levels[0]->type->componentObject(levels[0]->component))->targetWord;
        wordWhere = levels[0]->where + ".targetWord";
    } else {
        c.problem("", "no level record (a Level component with the answer word, question and picture)");
        if (fields.empty()) return;
        word = static_cast<const AlphabetController*>(fields[0]->type->componentObject(fields[0]->component))
                   ->targetWord;
        wordWhere = fields[0]->where + ".targetWord";
    }
    std::u16string units = Text::toUnits(word);
    if (units.empty()) {
        c.problem(wordWhere, "the answer word is empty");
        return;
    }
    if (!Text::allLetters(word)) {
        c.problem(wordWhere,
                  "the answer word " + inQuotes(word) +
                      " holds characters that are not letters (blanks, digits, punctuation or symbols)");
        return;
    }
    c.wordOk = true;
    for (char16_t u : units) {
        std::string up = Text::toUpper(Text::fromUnits(std::u16string_view(&u, 1)));
        std::u16string upUnits = Text::toUnits(up);
        if (upUnits.size() != 1 || !drawable(u) || !drawable(upUnits[0])) {
            c.problem(wordWhere, "the answer word " + inQuotes(word) +
                                     " has a letter the game cannot draw (" +
                                     inQuotes(Text::fromUnits(std::u16string_view(&u, 1))) +
                                     "); a cube shows one letter of the game's font");
            c.wordOk = false;
            return;
        }
        c.expected.push_back(up);
    }
}

// The letter field and its pool: cubes to spawn, letters to give them.
void checkTheField(Checking& c) {
    auto fields = c.ofType("AlphabetController");
    c.field = fields.empty() ? nullptr : fields[0];
    if (!c.field) {
        c.problem("", "no letter field (an AlphabetController), so no cube is ever spawned");
        return;
    }
    auto* ac = static_cast<const AlphabetController*>(c.field->type->componentObject(c.field->component));
    if (ac->size.x <= 0 || ac->size.y <= 0)
        c.problem(c.field->where + ".size", "the field has no cubes (" + std::to_string(ac->size.x) + " x " +
                                                std::to_string(ac->size.y) + ")");
    c.pool.insert(ac->targetAlphabet.begin(), ac->targetAlphabet.end());
    if (c.pool.empty()) c.problem(c.field->where + ".targetAlphabet", "the letter pool is empty");
}

// Every board must spell the word with its slots, and every slot's letter must be in the pool.
void checkTheBoards(Checking& c) {
    c.boards = c.ofType("WordArea");
    std::map<std::string, const lx::GameObject*> firstNamed;
    for (const Found* b : c.boards) {
        auto* wa = static_cast<const WordArea*>(b->type->componentObject(b->component));
        auto [first, isNew] = firstNamed.emplace(wa->playerName, &b->component->gameObject());
        c.boardNames.insert(wa->playerName);
        if (!isNew)
            c.problem(b->where + ".playerName", "the boards " + first->second->name() + " and " +
                                                    b->component->gameObject().name() + " are both named " +
                                                    inQuotes(wa->playerName) +
                                                    "; only the first one is ever filled");
        std::vector<std::string> slots;
        for (const LetterArea* a : b->component->gameObject().getComponentsInChildren<LetterArea>())
            slots.push_back(a->neededLetter);
        if (c.wordOk && slots != c.expected)
            c.problem(b->where, "the board of " + inQuotes(wa->playerName) + " has slots for " +
                                    inQuotes(joined(slots)) + " but the answer word is " +
                                    inQuotes(joined(c.expected)));
        if (c.field && !c.pool.empty()) {
            std::vector<std::string> missing;
            for (auto& s : slots)
                if (!c.pool.count(s) && std::find(missing.begin(), missing.end(), s) == missing.end())
                    missing.push_back(s);
            if (!missing.empty())
                c.problem(c.field->where + ".targetAlphabet", "the letter pool has no " + listed(missing) +
                                                                  ", which the board of " +
                                                                  inQuotes(wa->playerName) + " needs");
        }
    }
}

// Runners: one steered by the player, each with a board and a carrier of its own name, no more
// than the limit.
void checkTheRunners(Checking& c) {
    auto runners = c.ofType("Character");
    std::set<std::string> carrierNames;
    for (const Found* t : c.ofType("Transporter"))
        carrierNames.insert(textField(*t, "playerName"));
    bool player = false;
    for (const Found* r : runners) {
        std::string name = textField(*r, "playerName");
        if (onObjectWith(*r, c.all, "UserController")) player = true;
        if (!c.boardNames.count(name))
            c.problem(r->where + ".playerName",
                      "the runner " + inQuotes(name) + " has no answer board of its name");
        if (!carrierNames.count(name))
            c.problem(r->where + ".playerName",
                      "the runner " + inQuotes(name) + " has no carrier of its name");
    }
    if (!player) c.problem("", "no player runner (a Character with a UserController)");
    if (runners.size() > Limits::kRunners)
        c.problem("", std::to_string(runners.size()) + " runners are past the limit of " +
                          std::to_string(Limits::kRunners));
}

} // namespace

std::vector<std::string> check(const lx::Prefab& prefab, const std::string& file) {
    Checking c;
    c.file = file;
    lx::Scene scratch;
    scratch.beginBuild();
    const lx::GameObject* root = prefab.build(scratch, nullptr);
    collect(*root, "", c.all);
    checkTheWord(c);
    checkTheField(c);
    checkTheBoards(c);
    checkTheRunners(c);
    checkReach(c.field, c.boards, c.ofType("Trash"),
               [&](const std::string& where, const std::string& what) { c.problem(where, what); });
    return c.problems;
}

std::vector<std::string> checkGameData() {
    std::vector<std::string> problems;
    std::shared_ptr<Orvix::SOCodes::GameConfig> config;
    try {
        config = lx::Content::get().load<Orvix::SOCodes::GameConfig>(
            Orvix::Editor::OrvixConsts::currentGameDataName);
    } catch (const std::exception& e) {
        problems.push_back(e.what());
        return problems;
    }
    const std::string file = "data/" + config->assetName() + ".json: config.letterBlockPrefab: ";
    const lx::PrefabRef& cube = config->config.letterBlockPrefab;
    if (!cube) {
        problems.push_back(file + "no letter cube template, so no field has cubes");
        return problems;
    }
    lx::Scene scratch;
    scratch.beginBuild();
    const lx::GameObject* root = cube->build(scratch, nullptr);
    std::vector<Found> all;
    collect(*root, "", all);
    const bool letter = std::any_of(all.begin(), all.end(), [&](const Found& f) {
        return f.type->name == "LetterBlock" && &f.component->gameObject() == root;
    });
    if (!letter)
        problems.push_back(file +
                           "the cube template has no LetterBlock on its root, so no cube has a letter");
    return problems;
}

namespace {
const bool registered = (Code::Base::LevelLoader::SetLevelChecker(check),
                         Code::Base::LevelLoader::SetGameDataChecker(checkGameData), true);
}

} // namespace Code::LevelCheck
