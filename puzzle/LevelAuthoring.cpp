#include "puzzle/LevelAuthoring.h"

#include "flow/OrvixFeel.h"
#include "platform/content/Content.h"
#include "platform/content/Limits.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/feedback/FeedbackPlayer.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/physics/BoxCollider.h"
#include "platform/services/FileWrite.h"
#include "platform/text/Unicode.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/Level.h"
#include "puzzle/LevelLimits.h"
#include "puzzle/Transporter.h"
#include "puzzle/Trash.h"
#include "puzzle/WordArea.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <set>

namespace Code::Authoring {

namespace fs = std::filesystem;

namespace {

constexpr int kAnchors = 8;
constexpr const char* kSlotTemplate = "templates/LetterSlot";
constexpr const char* kCarrierTemplate = "templates/RunnerCarrier";
// Tag of the layout's corners, which the camera rig keeps in view.
constexpr const char* kFrameTag = "CameraFrame";
// World units from the runners' start row to the field's first row.
constexpr float kFieldGap = 2.5f;
// From the field's last row to the boards' nearest row of slots.
constexpr float kBoardGap = 2.5f;
// A board's area reaches this far towards the field from its nearest slots.
constexpr float kAreaLead = 0.9f;
// Room between a lane's edge and its board's slots.
constexpr float kLaneMargin = 0.2f;
// The trash pile's plate and its distance behind the board's last row.
constexpr float kTrashSize = 1.5f;
constexpr float kTrashGap = 0.4f;

// Each unit of the word upper-cased the way the letter pool does it.
std::vector<std::string> upperUnits(const std::string& word, const std::string& language) {
    std::vector<std::string> out;
    std::u16string u = lx::text::toUnits(word);
    for (size_t k = 0; k < u.size(); ++k)
        out.push_back(lx::text::toUpper(lx::text::fromUnits(std::u16string_view(&u[k], 1)), language));
    return out;
}

// Path (from the template root) of the node carrying a component of this type, or "" when none
// does; nested templates count as part of the node that places them.
std::string findComponentPath(const lx::Json& node, const std::string& type, const std::string& here,
                              int depth = 0) {
    if (depth > 16 || !node.is_object()) return {};
    if (auto c = node.find("components"); c != node.end() && c->is_array())
        for (auto& comp : *c)
            if (comp.is_object() && comp.value("type", "") == type) return here;
    if (auto t = node.find("template"); t != node.end() && t->is_string()) {
        lx::Json base;
        try {
            base = lx::Content::get().readJson(t->get<std::string>());
        } catch (const lx::ContentError&) {
            return {};
        }
        std::string p = findComponentPath(base, type, here, depth + 1);
        if (!p.empty()) return p;
    }
    if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
        for (auto& kid : *ch) {
            if (!kid.is_object()) continue;
            std::string name = kid.value("name", "Object");
            std::string p = findComponentPath(kid, type, here == "." ? name : here + "/" + name, depth + 1);
            if (!p.empty()) return p;
        }
    return {};
}

lx::FeedbackPlayer* addPunch(lx::GameObject& holder, lx::GameObject* target, float amount, float duration) {
    auto* fp = holder.addComponent<lx::FeedbackPlayer>();
    lx::FeedbackEffect e;
    e.kind = lx::FeedbackKind::ScalePunch;
    e.target.reset(target);
    e.duration = duration;
    e.amount = lx::Vec3(amount);
    e.vibrato = 0;
    fp->effects.push_back(e);
    return fp;
}

void addTag(OrvixFeel& feel, const std::string& tag, lx::FeedbackPlayer* fp) {
    OrvixFeedbacks entry;
    entry.tag = tag;
    entry.feedbacks.reset(fp);
    feel.feedbacks.push_back(entry);
}

lx::GameObject* plate(lx::Scene& sc, lx::Transform* parent, lx::Vec3 pos, lx::Vec3 scale, lx::Color color) {
    lx::GameObject* go = sc.createObject("Base", parent);
    go->transform().setLocalPosition(pos);
    go->transform().setLocalScale(scale);
    auto* mr = go->addComponent<lx::MeshRenderer>();
    mr->mesh = lx::MeshShape::Cube;
    mr->color = color;
    return go;
}

// An empty picture is written as "" but only null reads back as "no picture".
void nullEmptyPictures(lx::Json& node) {
    if (!node.is_object()) return;
    if (auto c = node.find("components"); c != node.end() && c->is_array())
        for (auto& comp : *c) {
            const std::string type = comp.value("type", "");
            const char* field = type == "SpriteRenderer"               ? "sprite"
                                : (type == "Level" || type == "Image") ? "image"
                                                                       : nullptr;
            if (field && comp.contains(field) && comp[field] == "") comp[field] = nullptr;
        }
    if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
        for (auto& kid : *ch)
            nullEmptyPictures(kid);
}

lx::Json colorJson(lx::Color c) {
    return lx::Json::array({c.r, c.g, c.b, c.a});
}

// Paths of the template's mesh renderers that wear the figure's own colour (the body's, as the
// template sets it), so a tint leaves skin and trousers alone.
void collectMeshes(const lx::Json& node, const std::string& here,
                   std::vector<std::pair<std::string, lx::Json>>& out, int depth = 0) {
    if (depth > 16 || !node.is_object()) return;
    if (auto t = node.find("template"); t != node.end() && t->is_string()) {
        try {
            collectMeshes(lx::Content::get().readJson(t->get<std::string>()), here, out, depth + 1);
        } catch (const lx::ContentError&) {
        }
    }
    if (auto c = node.find("components"); c != node.end() && c->is_array())
        for (auto& comp : *c)
            if (comp.is_object() && comp.value("type", "") == "MeshRenderer" && comp.contains("color"))
                out.emplace_back(here, comp["color"]);
    if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
        for (auto& kid : *ch) {
            if (!kid.is_object()) continue;
            std::string name = kid.value("name", "Object");
            collectMeshes(kid, here == "." ? name : here + "/" + name, out, depth + 1);
        }
}

std::vector<std::string> figurePaths(const std::string& templatePath) {
    std::vector<std::pair<std::string, lx::Json>> meshes;
    try {
        collectMeshes(lx::Content::get().readJson(templatePath), ".", meshes);
    } catch (const lx::ContentError&) {
        return {};
    }
    const lx::Json* own = nullptr;
    for (auto& [path, color] : meshes) {
        auto slash = path.rfind('/');
        if ((slash == std::string::npos ? path : path.substr(slash + 1)) == "Body") {
            own = &color;
            break;
        }
    }
    std::vector<std::string> out;
    if (!own) return out;
    for (auto& [path, color] : meshes)
        if (color == *own && std::find(out.begin(), out.end(), path) == out.end()) out.push_back(path);
    return out;
}

// A nested template node whose `type` component gets this runner's playerName.
lx::Json namedNode(const std::string& templatePath, const std::string& type, const std::string& objectName,
                   const std::string& playerName, lx::Vec3 pos) {
    lx::Json tpl;
    try {
        tpl = lx::Content::get().readJson(templatePath);
    } catch (const lx::ContentError& e) {
        throw AuthoringError("template \"" + templatePath + "\" cannot be read: " + e.what());
    }
    std::string path = findComponentPath(tpl, type, ".");
    if (path.empty()) throw AuthoringError("template \"" + templatePath + "\" has no " + type);
    lx::Json fields = {{"playerName", playerName}};
    return lx::Json{{"template", templatePath},
                    {"name", objectName},
                    {"position", lx::Json::array({pos.x, pos.y, pos.z})},
                    {"overrides", lx::Json::array({{{"path", path}, {"type", type}, {"fields", fields}}})}};
}

// A rival's pick-ups, deliveries and knock-outs sound softer than the player's own.
constexpr float kRivalSoundGain = 0.35f;
lx::Json rivalSoundZone() {
    return {{"type", "SoundZone"}, {"gain", kRivalSoundGain}};
}

// The player's runner template for the first runner, the rivals' for the others.
std::string runnerTemplate(const LevelPlan& s, size_t i) {
    if (!s.runners[i].templatePath.empty()) return s.runners[i].templatePath;
    const char* preferred = i == 0 ? "templates/PlayerRunner" : "templates/EnemyRunner";
    return lx::Content::get().exists(preferred) ? preferred : "templates/Runner";
}

} // namespace

lx::Color runnerColor(size_t i) {
    // Blue for the player; every two of these, the cubes' yellow and the grass stay at least 12 apart
    // (CIEDE2000) in normal sight and under simulated protanopia, deuteranopia and tritanopia, and
    // each stands out 3:1 from the dark strip the progress rows are drawn on.
    static const lx::Color rivals[] = {
        {0.9f, 0.0f, 0.1f, 1}, // red
        {0.0f, 0.8f, 1.0f, 1}, // cyan
        {0.6f, 0.4f, 0.5f, 1}, // mauve
        {0.9f, 1.0f, 1.0f, 1}, // white
        {0.9f, 0.9f, 0.7f, 1}, // cream
    };
    if (i == 0) return {0.2f, 0.45f, 1.0f, 1};
    return rivals[(i - 1) % std::size(rivals)];
}

std::string checkedWord(const std::string& raw, const std::string& language) {
    std::string word = lx::text::composed(raw);
    if (word.empty()) throw AuthoringError("the word is empty; give the level's answer word");
    if (!lx::text::allLetters(word))
        throw AuthoringError(
            "the word \"" + raw +
            "\" holds characters that are not letters (blanks, digits or punctuation); use letters only");
    for (const std::string& up : upperUnits(word, language))
        if (lx::text::unitLength(up) != 1)
            throw AuthoringError("the word \"" + raw +
                                 "\" has a letter whose upper case is not a single letter (" + up +
                                 "); a cube shows one letter");
    return word;
}

void validate(const LevelPlan& s) {
    if (!Limits::isLanguageTag(s.language))
        throw AuthoringError("\"" + s.language +
                             "\" is not a language tag; give one such as \"en\", \"tr\" or \"az-Latn\"");
    const std::string word = checkedWord(s.word, s.language);
    const size_t letters = lx::text::unitLength(word);
    if (letters > Limits::kWordLetters)
        throw AuthoringError("the word has " + std::to_string(letters) + " letters; the limit is " +
                             std::to_string(Limits::kWordLetters));
    if (s.question.size() > Limits::kQuestionBytes)
        throw AuthoringError("the question is " + std::to_string(s.question.size()) +
                             " bytes long; the limit is " + std::to_string(Limits::kQuestionBytes));
    if (s.difficulty < 1)
        throw AuthoringError("the difficulty must be at least 1 (got " + std::to_string(s.difficulty) + ")");
    if (s.size.x < 1 || s.size.y < 1)
        throw AuthoringError("the field needs at least one column and one row (got " +
                             std::to_string(s.size.x) + " x " + std::to_string(s.size.y) + ")");
    if (s.size.x > Limits::kFieldSide || s.size.y > Limits::kFieldSide)
        throw AuthoringError("the field of " + std::to_string(s.size.x) + " x " + std::to_string(s.size.y) +
                             " is past the limit of " + std::to_string(Limits::kFieldSide) +
                             " columns and rows");
    if (static_cast<long>(s.size.x) * s.size.y > Limits::kFieldCubes)
        throw AuthoringError("the field of " + std::to_string(s.size.x) + " x " + std::to_string(s.size.y) +
                             " holds more than " + std::to_string(Limits::kFieldCubes) + " cubes");
    if (!(std::isfinite(s.spacing.x) && std::isfinite(s.spacing.y) && s.spacing.x > 0 && s.spacing.y > 0))
        throw AuthoringError("the field spacing must be two positive numbers");
    if (!(std::isfinite(s.slotSpacing) && s.slotSpacing > 0))
        throw AuthoringError("the slot spacing must be positive");
    if (s.randomLetters < 0) throw AuthoringError("the number of extra random letters cannot be negative");
    if (s.decoys < 0) throw AuthoringError("the number of decoy letters cannot be negative");
    (void)shapeMask(s.shape, {1, 1});
    for (auto& r : s.runners) {
        if (!(r.speedFactor >= 0 && r.speedFactor <= 2))
            throw AuthoringError("runner \"" + r.name + "\": the pace must lie between 0 and 2 (got " +
                                 std::to_string(r.speedFactor) + ")");
        if (!r.style.empty() && r.style != "random" && r.style != "needed" && r.style != "hunter")
            throw AuthoringError("runner \"" + r.name + "\": unknown style \"" + r.style +
                                 "\"; use random, needed or hunter");
    }
    const long long pool = static_cast<long long>(letters) * s.difficulty + s.randomLetters;
    if (pool > Limits::kPoolLetters)
        throw AuthoringError("the letter pool (word letters x difficulty + random letters) would hold " +
                             std::to_string(pool) + " letters; the limit is " +
                             std::to_string(Limits::kPoolLetters));
    if (s.runners.empty()) throw AuthoringError("a level needs at least one runner");
    if (s.runners.size() > Limits::kRunners)
        throw AuthoringError("a level holds at most " + std::to_string(Limits::kRunners) + " runners (got " +
                             std::to_string(s.runners.size()) + ")");
    std::set<std::string> names;
    for (auto& r : s.runners) {
        if (r.name.empty()) throw AuthoringError("a runner name is empty");
        for (unsigned char c : r.name)
            if (c < 0x20 || c == '/')
                throw AuthoringError("the runner name \"" + r.name + "\" holds a control character or '/'");
        if (!names.insert(r.name).second)
            throw AuthoringError("the runner name \"" + r.name + "\" is given twice");
    }
    for (size_t i = 0; i < s.runners.size(); ++i)
        if (!lx::Content::get().exists(runnerTemplate(s, i)))
            throw AuthoringError("runner template \"" + runnerTemplate(s, i) +
                                 "\" not found in the content root");
    if (!s.picture.empty() && s.picture.rfind("emoji:", 0) != 0) {
        fs::path file;
        try {
            file = lx::Content::get().resolve(s.picture, "");
        } catch (const lx::ContentError& e) {
            throw AuthoringError(std::string("picture: ") + e.what());
        }
        if (!fs::is_regular_file(file))
            throw AuthoringError("picture \"" + s.picture +
                                 "\" is missing from the content root or is not a regular file");
    }
}

namespace {

// Where the pieces of a level go. Seen from the camera (which looks along +z): the runners start
// in a row at the near edge of the movement bounds, the field begins a little beyond them, and the
// boards stand side by side along the far edge, one lane per runner, each straight ahead of its
// runner's start, with its trash pile behind it. A board's area fills its lane from just past the
// field to the far bound, so a runner heading home never crosses another runner's area; a word
// wider than its lane wraps onto further rows of slots (first row farthest, read top down).
struct Layout {
    int letters = 0, runners = 0;
    float fieldW = 0, fieldD = 0;
    float startZ = 0, fieldZ = 0;
    // Lanes: their width and the x of the first lane's left edge.
    float laneW = 0, laneLeft = 0;
    // Slots: per row, rows, the plate's width and depth, the z of the row nearest the field.
    int perRow = 1, rows = 1;
    float slotSpacing = 1;
    float boardW = 0, boardD = 0, frontRowZ = 0;
    // The board's area (its trigger volume) along z, and the trash pile's centre.
    float areaNearZ = 0, areaFarZ = 0, trashZ = 0;
    // The whole layout, for the ground and the camera.
    float left = 0, right = 0, nearZ = 0, farZ = 0;

    // The player's lane is the middle one (left of the middle for an even count); rivals take
    // the others from the left.
    int lane(int i) const {
        const int mid = (runners - 1) / 2;
        if (i == 0) return mid;
        return i <= mid ? i - 1 : i;
    }
    float laneX(int i) const { return laneLeft + laneW * (static_cast<float>(lane(i)) + 0.5f); }
    lx::Vec3 start(int i) const { return {laneX(i), 0, startZ}; }
    float slotsCentreZ() const { return frontRowZ + static_cast<float>(rows - 1) * slotSpacing * 0.5f; }
    float areaCentreZ() const { return (areaNearZ + areaFarZ) * 0.5f; }
};

// The layout of `plan` within the runners' movement bounds; an error when it does not fit them.
Layout layOut(const LevelPlan& plan, int letters, const Orvix::Utils::Boundaries& bounds) {
    Layout l;
    l.letters = letters;
    l.runners = static_cast<int>(plan.runners.size());
    l.slotSpacing = plan.slotSpacing;
    l.fieldW = static_cast<float>(plan.size.x - 1) * plan.spacing.x;
    l.fieldD = static_cast<float>(plan.size.y - 1) * plan.spacing.y;
    l.startZ = std::isfinite(bounds.zmin) ? bounds.zmin + 1.0f : -l.fieldD * 0.5f - 2.5f;
    l.fieldZ = l.startZ + kFieldGap;
    const bool boundedX = std::isfinite(bounds.xmin) && std::isfinite(bounds.xmax);
    if (boundedX && (l.fieldW * 0.5f > bounds.xmax || -l.fieldW * 0.5f < bounds.xmin))
        throw AuthoringError("the field is wider than the runners' movement bounds; use fewer columns");
    // Unbounded: lanes as wide as a one-row board and its margin.
    l.laneW = boundedX ? (bounds.xmax - bounds.xmin) / static_cast<float>(l.runners)
                       : static_cast<float>(letters) * plan.slotSpacing + 2 * kLaneMargin;
    l.laneLeft = boundedX ? bounds.xmin : -l.laneW * static_cast<float>(l.runners) * 0.5f;
    const int fit = static_cast<int>(std::floor((l.laneW - 2 * kLaneMargin) / plan.slotSpacing + 1e-4f));
    if (fit < 1)
        throw AuthoringError("with " + std::to_string(l.runners) + " runners a lane is " +
                             std::to_string(l.laneW) + " units wide, too narrow for a slot " +
                             std::to_string(plan.slotSpacing) +
                             " wide; use fewer runners or a smaller "
                             "slot spacing");
    l.rows = (letters + fit - 1) / fit;
    l.perRow = (letters + l.rows - 1) / l.rows;
    l.boardW = static_cast<float>(l.perRow) * plan.slotSpacing + 0.3f;
    l.boardD = static_cast<float>(l.rows) * plan.slotSpacing + 0.3f;
    l.frontRowZ = l.fieldZ + l.fieldD + kBoardGap;
    l.areaNearZ = l.frontRowZ - plan.slotSpacing * 0.5f - kAreaLead;
    const float backRowZ = l.frontRowZ + static_cast<float>(l.rows - 1) * plan.slotSpacing;
    l.trashZ = backRowZ + plan.slotSpacing * 0.5f + kTrashGap + kTrashSize * 0.5f;
    l.areaFarZ = std::max(l.trashZ + kTrashSize * 0.5f + 0.5f,
                          std::isfinite(bounds.zmax) ? bounds.zmax + 1.0f : -1e30f);
    if (std::isfinite(bounds.zmax) && l.trashZ + kTrashSize * 0.5f > bounds.zmax)
        throw AuthoringError("the boards would lie beyond the runners' reach (their trash piles end at z " +
                             std::to_string(l.trashZ + kTrashSize * 0.5f) + ", the movement bounds at " +
                             std::to_string(bounds.zmax) + "); use a smaller field");
    l.left = std::min(-l.fieldW * 0.5f - 0.5f, l.laneLeft);
    l.right = std::max(l.fieldW * 0.5f + 0.5f, l.laneLeft + l.laneW * static_cast<float>(l.runners));
    l.nearZ = l.startZ - 1.0f;
    l.farZ = l.trashZ + kTrashSize * 0.5f + 0.5f;
    return l;
}

// The ground under the whole layout; it reaches the movement bounds too, so a runner never walks
// off it.
void addGround(lx::Scene& sc, lx::GameObject* root, const Layout& l, const Orvix::Utils::Boundaries& bounds) {
    lx::GameObject* ground = sc.createObject("Ground", &root->transform());
    float groundL = std::isfinite(bounds.xmin) ? std::min(l.left, bounds.xmin) : l.left;
    float groundR = std::isfinite(bounds.xmax) ? std::max(l.right, bounds.xmax) : l.right;
    float groundN = std::isfinite(bounds.zmin) ? std::min(l.nearZ, bounds.zmin) : l.nearZ;
    float groundF = std::isfinite(bounds.zmax) ? std::max(l.farZ, bounds.zmax) : l.farZ;
    ground->transform().setLocalPosition({(groundL + groundR) * 0.5f, -0.5f, (groundN + groundF) * 0.5f});
    ground->transform().setLocalScale({groundR - groundL + 4.0f, 1, groundF - groundN + 4.0f});
    ground->addComponent<lx::BoxCollider>();
    auto* groundLook = ground->addComponent<lx::MeshRenderer>();
    groundLook->color = lx::Color(0.55f, 0.72f, 0.5f, 1);
    groundLook->glossiness = 0; // grass has no highlight, and a matte surface is cheaper to draw
}

// Corners the camera rig keeps in view (found by their tag).
void addCameraFrame(lx::Scene& sc, lx::GameObject* root, const Layout& l) {
    lx::GameObject* frame = sc.createObject("CameraFrame", &root->transform());
    const lx::Vec3 corners[] = {
        {l.left, 0, l.nearZ}, {l.right, 0, l.nearZ}, {l.left, 0, l.farZ}, {l.right, 0, l.farZ}};
    const char* cornerNames[] = {"NearLeft", "NearRight", "FarLeft", "FarRight"};
    for (int c = 0; c < 4; ++c) {
        lx::GameObject* corner = sc.createObject(cornerNames[c], &frame->transform());
        corner->setTag(kFrameTag);
        corner->transform().setLocalPosition(corners[c]);
    }
}

// A carrier built in place, for a content root without the carrier template.
void addCarrier(lx::Scene& sc, lx::GameObject* root, const std::string& runnerName, lx::Vec3 start) {
    lx::GameObject* carrier = sc.createObject("Carrier_" + runnerName, &root->transform());
    carrier->transform().setLocalPosition(start);
    auto* feel = carrier->addComponent<OrvixFeel>();
    auto* t = carrier->addComponent<Transporter>();
    t->playerName = runnerName;
    // The anchors share one pivot at the carrier's base, so the stack reads as a tower.
    for (int a = 0; a < kAnchors; ++a) {
        lx::GameObject* anchor = sc.createObject("Anchor" + std::to_string(a), &carrier->transform());
        t->transporterChilds.emplace_back(&anchor->transform());
    }
    lx::GameObject* fx = sc.createObject("Feel", &carrier->transform());
    lx::GameObject* add = sc.createObject("addStack", &fx->transform());
    addTag(*feel, "addStack", addPunch(*add, carrier, 0.12f, 0.15f));
}

// Runner i's board with its slots, its trash pile, the level's feedback for entering and leaving
// the board, and (without the carrier template) its carrier.
void addRunnerPieces(lx::Scene& sc, lx::GameObject* root, lx::GameObject* feelRoot, OrvixFeel& levelFeel,
                     const LevelPlan& plan, const Layout& l, int i, const std::string& upper,
                     bool carrierTemplate) {
    const RunnerPlan& r = plan.runners[static_cast<size_t>(i)];
    lx::GameObject* board = sc.createObject("Board_" + r.name, &root->transform());
    // The board's origin is its area's centre (the trigger box is centred on it); its slots sit
    // towards the field within it.
    const float x = l.laneX(i);
    board->transform().setLocalPosition({x, 0.5f, l.areaCentreZ()});
    auto* area = board->addComponent<WordArea>();
    area->playerName = r.name;
    area->space = plan.slotSpacing;
    area->slotsPerRow = l.perRow;
    area->color = runnerColor(static_cast<size_t>(i));
    area->Generate(upper);
    const float slotsAt = l.slotsCentreZ() - l.areaCentreZ();
    for (lx::Transform* slot : board->transform().children())
        slot->setLocalPosition(slot->localPosition() + lx::Vec3(0, 0, slotsAt));
    plate(sc, &board->transform(), {0, -0.52f, slotsAt}, {l.boardW, 0.06f, l.boardD}, area->color);
    auto* trigger = board->addComponent<lx::BoxCollider>();
    trigger->setIsTrigger(true);
    // A hair narrower than the lane, so neighbouring areas never overlap.
    trigger->setSize({l.laneW - 0.05f, 3, l.areaFarZ - l.areaNearZ});

    if (i > 0) board->addComponent<lx::SoundZone>()->gain = kRivalSoundGain;

    lx::GameObject* trash = sc.createObject("Trash_" + r.name, &root->transform());
    if (i > 0) trash->addComponent<lx::SoundZone>()->gain = kRivalSoundGain;
    trash->transform().setLocalPosition({x, 0.5f, l.trashZ});
    trash->addComponent<Trash>()->playerName = r.name;
    plate(sc, &trash->transform(), {0, -0.52f, 0}, {kTrashSize, 0.06f, kTrashSize}, area->color);

    lx::GameObject* enter = sc.createObject("enterWordArea" + r.name, &feelRoot->transform());
    addTag(levelFeel, "enterWordArea" + r.name, addPunch(*enter, board, 0.15f, 0.25f));
    lx::GameObject* exit = sc.createObject("exitWordArea" + r.name, &feelRoot->transform());
    addTag(levelFeel, "exitWordArea" + r.name, addPunch(*exit, board, 0.08f, 0.2f));

    if (!carrierTemplate) addCarrier(sc, root, r.name, l.start(i));
}

// The letter field, last among the root's children, and the level record on the root.
void addFieldAndLevel(lx::Scene& sc, lx::GameObject* root, OrvixFeel* levelFeel, const LevelPlan& plan,
                      const Layout& l, const std::string& word) {
    lx::GameObject* fieldGo = sc.createObject("Field", &root->transform());
    fieldGo->transform().setLocalPosition({-l.fieldW * 0.5f, 0.5f, l.fieldZ});
    auto* field = fieldGo->addComponent<AlphabetController>();
    auto* level = root->addComponent<Level>();
    level->targetWord = word;
    level->language = plan.language;
    level->orvixFeel.reset(levelFeel);
    level->question = plan.question;
    level->image.path = plan.picture;
    level->difficult = plan.difficulty;

    field->targetWord = word;
    field->language = plan.language;
    field->size = plan.size;
    field->space = plan.spacing;
    field->difficult = plan.difficulty;
    field->mask = shapeMask(plan.shape, plan.size);
    field->FillAlphabet();
    field->GenerateTargetAlphabet();
    for (int k = 0; k < plan.randomLetters; ++k)
        field->AddRandomLetter();
    drawFillers(field->targetAlphabet, upperUnits(word, plan.language).size(), field->alphabet, plan.decoys,
                plan.maxLetterShare);
    field->ClearLetterBlocks();
    field->UpdateTargetWord();
}

// Carriers and runners come from their own templates; each carrier is a sibling placed before
// its runner, and the field comes last.
void placeRunners(lx::Json& doc, const LevelPlan& plan, const Layout& l, bool carrierTemplate) {
    lx::Json& kids = doc["children"];
    lx::Json fieldNode = kids.back();
    kids.erase(kids.size() - 1);
    for (size_t i = 0; i < plan.runners.size(); ++i) {
        const RunnerPlan& r = plan.runners[i];
        lx::Vec3 start = l.start(static_cast<int>(i));
        if (carrierTemplate) {
            kids.push_back(namedNode(kCarrierTemplate, "Transporter", "Carrier_" + r.name, r.name, start));
            if (i > 0) kids.back()["components"] = lx::Json::array({rivalSoundZone()});
        }
        lx::Json runner = namedNode(runnerTemplate(plan, i), "Character", "Runner_" + r.name, r.name, start);
        if (r.speedFactor > 0 || !r.style.empty()) {
            lx::Json tpl = lx::Content::get().readJson(runnerTemplate(plan, i));
            std::string path = findComponentPath(tpl, "EnemyController", ".");
            if (path.empty())
                throw AuthoringError("runner \"" + r.name +
                                     "\" has a pace or a style, but its template has no EnemyController");
            lx::Json fields = lx::Json::object();
            if (r.speedFactor > 0) fields["speedFactor"] = r.speedFactor;
            if (!r.style.empty()) fields["style"] = r.style;
            runner["overrides"].push_back({{"path", path}, {"type", "EnemyController"}, {"fields", fields}});
        }
        // The figure wears the colour of its board and its trash pile.
        for (const std::string& path : figurePaths(runnerTemplate(plan, i)))
            runner["overrides"].push_back({{"path", path},
                                           {"type", "MeshRenderer"},
                                           {"fields", {{"color", colorJson(runnerColor(i))}}}});
        if (i > 0) runner["components"] = lx::Json::array({rivalSoundZone()});
        kids.push_back(std::move(runner));
    }
    kids.push_back(fieldNode);
}

} // namespace

std::vector<std::string> shapeMask(const std::string& shape, glm::ivec2 size) {
    std::vector<std::string> rows;
    if (shape == "rect" || shape.empty()) return rows;
    for (int j = 0; j < size.y; ++j) {
        std::string row;
        for (int i = 0; i < size.x; ++i) {
            bool cube = true;
            if (shape == "holes")
                cube = !(i % 3 == 1 && j % 3 == 1); // a hole in every 3 x 3 block
            else if (shape == "patches")
                cube = size.x < 5 || (i != size.x / 2 && (size.x % 2 == 1 || i != size.x / 2 - 1));
            else if (shape == "lanes")
                cube = i % 3 != 2; // lanes two columns wide along the run
            else
                throw AuthoringError("unknown field shape \"" + shape +
                                     "\"; use rect, holes, patches or lanes");
            row += cube ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

namespace {
// Letters a player may take for the given one (and so a decoy for it).
std::vector<std::string> lookAlikes(const std::string& letter) {
    static const std::vector<std::vector<std::string>> groups = {
        {"C", "G"}, {"O", "Q", "D"}, {"E", "F"}, {"P", "R"}, {"M", "W"}, {"N", "Z"}, {"I", "T"}, {"B", "P"},
        {"U", "V"}, {"K", "X"},      {"H", "N"}, {"L", "I"}, {"S", "Z"}, {"A", "R"}, {"Y", "V"}};
    std::vector<std::string> out;
    for (auto& g : groups)
        if (std::find(g.begin(), g.end(), letter) != g.end())
            for (auto& o : g)
                if (o != letter && std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
    return out;
}
} // namespace

void drawFillers(std::vector<std::string>& pool, size_t wordLetters, const std::vector<std::string>& alphabet,
                 int decoys, double maxShare) {
    if (pool.size() <= wordLetters || alphabet.empty()) return;
    const size_t cap =
        std::max<size_t>(1, static_cast<size_t>(std::floor(maxShare * double(pool.size()) + 1e-9)));
    std::map<std::string, size_t> count;
    for (size_t k = 0; k < wordLetters; ++k)
        ++count[pool[k]];
    std::vector<std::string> decoyLetters;
    for (size_t k = 0; k < wordLetters; ++k)
        for (auto& d : lookAlikes(pool[k]))
            if (!count.count(d) &&
                std::find(decoyLetters.begin(), decoyLetters.end(), d) == decoyLetters.end())
                decoyLetters.push_back(d);
    for (size_t k = wordLetters; k < pool.size(); ++k) {
        std::vector<std::string> choice;
        const bool decoy = static_cast<int>(k - wordLetters) < decoys && !decoyLetters.empty();
        for (auto& l : decoy ? decoyLetters : alphabet)
            if (count[l] < cap) choice.push_back(l);
        if (choice.empty())
            for (auto& l : alphabet)
                if (count[l] < cap) choice.push_back(l);
        if (choice.empty()) choice = alphabet; // every letter at the cap: no way to keep under it
        pool[k] = choice[static_cast<size_t>(lx::random::range(0, static_cast<int>(choice.size())))];
        ++count[pool[k]];
    }
}

lx::Json buildLevel(const LevelPlan& plan) {
    validate(plan);
    const std::string word = checkedWord(plan.word, plan.language);
    std::string upper;
    for (auto& u : upperUnits(word, plan.language))
        upper += u;
    const bool carrierTemplate = lx::Content::get().exists(kCarrierTemplate);

    lx::Json doc;
    Layout layout;
    {
        lx::World scratch;
        lx::Scene& sc = scratch.scene();
        lx::GameObject* root = sc.createObject(plan.name);
        auto* levelFeel = root->addComponent<OrvixFeel>();
        Orvix::SOCodes::Config& config = levelFeel->Data().config;
        const auto& bounds = config.characterMovementBounds;
        layout = layOut(plan, static_cast<int>(lx::text::unitLength(word)), bounds);
        addGround(sc, root, layout, bounds);
        addCameraFrame(sc, root, layout);
        lx::GameObject* feelRoot = sc.createObject("Feel", &root->transform());
        // The slot template comes from the configuration; ours when it names none.
        if (!config.letterAreaPrefab) config.letterAreaPrefab = lx::Content::get().loadPrefab(kSlotTemplate);
        for (int i = 0; i < layout.runners; ++i)
            addRunnerPieces(sc, root, feelRoot, *levelFeel, plan, layout, i, upper, carrierTemplate);
        addFieldAndLevel(sc, root, levelFeel, plan, layout, word);
        doc = lx::Content::serialize(*root);
        nullEmptyPictures(doc);
    }
    placeRunners(doc, plan, layout, carrierTemplate);

    // The file must load.
    try {
        lx::Content::get().prefabFromJson(doc, plan.name);
    } catch (const std::exception& e) {
        throw AuthoringError(std::string("the level would not load: ") + e.what());
    }
    return doc;
}

namespace {

// What an existing level says, read field by field: a value of the wrong type is an error naming it.
struct LevelReader {
    LevelPlan& s;
    int poolSize = -1;

    static std::string join(const std::string& where, const std::string& key) {
        return where.empty() ? key : where + "." + key;
    }
    [[noreturn]] static void fail(const std::string& where, const std::string& problem) {
        throw AuthoringError((where.empty() ? std::string("the root") : where) + ": " + problem);
    }
    static void text(const lx::Json& obj, const char* key, std::string& out, const std::string& where) {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        if (!it->is_string()) fail(join(where, key), "expected a text, found " + lx::jsonTypeName(*it));
        out = it->get<std::string>();
    }
    static void integer(const lx::Json& obj, const char* key, int& out, const std::string& where) {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        if (!it->is_number_integer() || it->get<long long>() < std::numeric_limits<int>::min() ||
            it->get<long long>() > std::numeric_limits<int>::max() ||
            (it->is_number_unsigned() && it->get<unsigned long long>() > std::numeric_limits<int>::max()))
            fail(join(where, key), "expected an integer, found " + lx::jsonTypeName(*it));
        out = it->get<int>();
    }
    // A number a float holds (a larger double does not convert).
    static bool isFloat(const lx::Json& j) {
        return j.is_number() && std::fabs(j.get<double>()) <= std::numeric_limits<float>::max();
    }
    static void number(const lx::Json& obj, const char* key, float& out, const std::string& where) {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        if (!isFloat(*it)) fail(join(where, key), "expected a number, found " + lx::jsonTypeName(*it));
        out = it->get<float>();
    }
    template <class V, class Check, class Get>
    static void pair(const lx::Json& obj, const char* key, V& out, const std::string& where, Check ok,
                     Get get, const char* what) {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        if (!it->is_array() || it->size() != 2 || !ok((*it)[0]) || !ok((*it)[1]))
            fail(join(where, key), std::string("expected ") + what + ", found " + lx::jsonTypeName(*it));
        out = {get((*it)[0]), get((*it)[1])};
    }

    void component(const lx::Json& comp, const std::string& where) {
        if (!comp.is_object()) return;
        auto ty = comp.find("type");
        if (ty == comp.end() || !ty->is_string()) return;
        const std::string type = ty->get<std::string>();
        if (type == "Level") {
            text(comp, "targetWord", s.word, where);
            text(comp, "language", s.language, where);
            text(comp, "question", s.question, where);
            if (comp.contains("image") && !comp["image"].is_null()) text(comp, "image", s.picture, where);
            integer(comp, "difficult", s.difficulty, where);
        } else if (type == "AlphabetController") {
            if (s.word.empty()) text(comp, "targetWord", s.word, where);
            auto isInt = [](const lx::Json& j) {
                return j.is_number_integer() && j.get<long long>() >= std::numeric_limits<int>::min() &&
                       j.get<long long>() <= std::numeric_limits<int>::max() &&
                       !(j.is_number_unsigned() &&
                         j.get<unsigned long long>() > std::numeric_limits<int>::max());
            };
            pair(
                comp, "size", s.size, where, isInt, [](const lx::Json& j) { return j.get<int>(); },
                "two integers [x, y]");
            pair(
                comp, "space", s.spacing, where, isFloat, [](const lx::Json& j) { return j.get<float>(); },
                "two numbers [x, z]");
            if (auto m = comp.find("mask"); m != comp.end() && m->is_array() && !m->empty()) {
                s.shape = "mask";
                for (const char* known : {"holes", "patches", "lanes"})
                    if (*m == lx::Json(shapeMask(known, s.size))) s.shape = known;
                if (s.shape == "mask") fail(join(where, "mask"), "a hand-made shape; author it with --new");
            }
            if (auto p = comp.find("targetAlphabet"); p != comp.end()) {
                if (!p->is_array())
                    fail(join(where, "targetAlphabet"), "expected a list, found " + lx::jsonTypeName(*p));
                poolSize = static_cast<int>(std::min<size_t>(p->size(), std::numeric_limits<int>::max()));
            }
        } else if (type == "WordArea") {
            RunnerPlan r;
            text(comp, "playerName", r.name, where);
            s.runners.push_back(r);
            number(comp, "space", s.slotSpacing, where);
        }
    }

    void node(const lx::Json& n, const std::string& where, int depth) {
        if (!n.is_object()) return;
        if (depth > 256) fail(where, "objects nest too deeply");
        if (auto c = n.find("components"); c != n.end() && c->is_array())
            for (size_t i = 0; i < c->size(); ++i)
                component((*c)[i], join(where, "components[" + std::to_string(i) + "]"));
        auto o = n.find("overrides");
        auto t = n.find("template");
        if (t != n.end() && t->is_string() && o != n.end() && o->is_array())
            for (auto& ov : *o) {
                if (!ov.is_object() || ov.value("type", lx::Json()) != "Character") continue;
                auto f = ov.find("fields");
                if (f == ov.end() || !f->is_object()) continue;
                auto name = f->find("playerName");
                if (name == f->end() || !name->is_string()) continue;
                for (auto& r : s.runners)
                    if (r.name == name->get<std::string>()) {
                        r.templatePath = t->get<std::string>();
                        // The rival's own pace and style, from the same node.
                        for (auto& ov2 : *o) {
                            if (!ov2.is_object() || ov2.value("type", lx::Json()) != "EnemyController")
                                continue;
                            auto f2 = ov2.find("fields");
                            if (f2 == ov2.end() || !f2->is_object()) continue;
                            number(*f2, "speedFactor", r.speedFactor, where);
                            text(*f2, "style", r.style, where);
                        }
                    }
            }
        if (auto ch = n.find("children"); ch != n.end() && ch->is_array())
            for (size_t i = 0; i < ch->size(); ++i)
                node((*ch)[i], join(where, "children[" + std::to_string(i) + "]"), depth + 1);
    }
};

} // namespace

LevelPlan readLevel(const lx::Json& doc) {
    LevelPlan s;
    s.runners.clear();
    if (!doc.is_object()) throw AuthoringError("the file holds " + lx::jsonTypeName(doc) + ", not a level");
    LevelReader r{s};
    LevelReader::text(doc, "name", s.name, "");
    r.node(doc, "", 0);
    long long wordPool = static_cast<long long>(lx::text::unitLength(s.word)) * s.difficulty;
    if (r.poolSize > wordPool) s.randomLetters = static_cast<int>(r.poolSize - wordPool);
    return s;
}

bool isLevel(const lx::Json& doc) {
    if (!doc.is_object()) return false;
    auto c = doc.find("components");
    if (c == doc.end() || !c->is_array()) return false;
    return std::any_of(c->begin(), c->end(), [](const lx::Json& comp) {
        return comp.is_object() && comp.value("type", lx::Json()) == "Level";
    });
}

fs::path levelFile(const std::string& contentName) {
    std::string n = contentName;
    if (n.size() >= 5 && n.compare(n.size() - 5, 5, ".json") == 0) n.resize(n.size() - 5);
    fs::path file;
    try {
        file = lx::Content::get().resolve(n, ".json");
    } catch (const lx::ContentError& e) {
        throw AuthoringError(std::string("output: ") + e.what());
    }
    // Levels are loaded as LevelPrefabs/<name>: anything else would overwrite configuration,
    // scenes or templates.
    const std::string prefix = "LevelPrefabs/";
    const std::string name = n.rfind(prefix, 0) == 0 ? n.substr(prefix.size()) : std::string();
    const bool plain =
        !name.empty() && name[0] != '.' &&
        std::none_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == '/'; });
    if (!plain)
        throw AuthoringError(
            "output \"" + contentName +
            "\": the tool writes only levels, named LevelPrefabs/<name> (e.g. LevelPrefabs/Level1)");
    return file;
}

namespace {
// Indented like dump(2), but lists of plain values stay on one line, floats are written with
// float precision and a node's name and a component's type come first, so the file reads easily.
std::string number(const lx::Json& j) {
    if (!j.is_number_float()) return j.dump();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", j.get<double>());
    return buf;
}

int keyRank(const std::string& k) {
    static const char* order[] = {"type",     "template", "name",  "active",    "layer",      "tag",
                                  "position", "rotation", "scale", "overrides", "components", "children"};
    for (int i = 0; i < 12; ++i)
        if (k == order[i]) return i < 10 ? i : 100 + i;
    return 50;
}

void pretty(const lx::Json& j, std::string& out, int indent) {
    const std::string pad(static_cast<size_t>(indent) * 2, ' '),
        inner(static_cast<size_t>(indent + 1) * 2, ' ');
    if (j.is_object() && !j.empty()) {
        std::vector<std::string> keys;
        for (auto it = j.begin(); it != j.end(); ++it)
            keys.push_back(it.key());
        std::stable_sort(keys.begin(), keys.end(),
                         [](const std::string& a, const std::string& b) { return keyRank(a) < keyRank(b); });
        out += "{\n";
        for (size_t i = 0; i < keys.size(); ++i) {
            out += inner + lx::Json(keys[i]).dump() + ": ";
            pretty(j[keys[i]], out, indent + 1);
            out += i + 1 < keys.size() ? ",\n" : "\n";
        }
        out += pad + "}";
    } else if (j.is_array() && !j.empty() &&
               std::any_of(j.begin(), j.end(), [](const lx::Json& e) { return e.is_structured(); })) {
        out += "[\n";
        for (size_t i = 0; i < j.size(); ++i) {
            out += inner;
            pretty(j[i], out, indent + 1);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        out += pad + "]";
    } else if (j.is_array()) {
        out += "[";
        for (size_t i = 0; i < j.size(); ++i)
            out += (i ? ", " : "") + number(j[i]);
        out += "]";
    } else {
        out += number(j);
    }
}
} // namespace

fs::path writeLevel(const std::string& contentName, const lx::Json& doc) {
    fs::path file = levelFile(contentName);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::string text;
    pretty(doc, text, 0);
    text += "\n";
    // A level the game would refuse to read is not written either.
    std::string why;
    if (!lx::disk::replaceFile(file, text, lx::limits::kContentFileBytes, why))
        throw AuthoringError("cannot write " + file.string() + ": " + why);
    return file;
}

} // namespace Code::Authoring
