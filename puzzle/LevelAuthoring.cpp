#include "puzzle/LevelAuthoring.h"

#include "characters/Transporter.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/feedback/FeedbackPlayer.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/physics/BoxCollider.h"
#include "presentation/OrvixFeel.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/Level.h"
#include "puzzle/TextUnits.h"
#include "puzzle/Trash.h"
#include "puzzle/WordArea.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

namespace Code::Authoring {

namespace fs = std::filesystem;

namespace {

constexpr int kAnchors = 24;
constexpr const char* kSlotTemplate = "templates/LetterSlot";
constexpr const char* kCarrierTemplate = "templates/RunnerCarrier";
// Tag of the layout's corners, which the camera rig keeps in view.
constexpr const char* kFrameTag = "CameraFrame";
// World units from the runners' start row to the field's first row.
constexpr float kFieldGap = 2.5f;
// From the field's last row to the first board, and from one board to the next.
constexpr float kBoardGap = 2.5f;
constexpr float kBoardPitch = 3.0f;
// The trash pile's plate and its distance from the board's right end.
constexpr float kTrashSize = 1.5f;
constexpr float kTrashGap = 0.8f;

// Each unit of the word upper-cased the way the letter pool does it.
std::vector<std::string> upperUnits(const std::string& word) {
    std::vector<std::string> out;
    std::u16string u = Text::toUnits(word);
    for (size_t k = 0; k < u.size(); ++k)
        out.push_back(Text::toUpper(Text::fromUnits(std::u16string_view(&u[k], 1))));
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
std::string runnerTemplate(const LevelSpec& s, size_t i) {
    if (!s.runners[i].templatePath.empty()) return s.runners[i].templatePath;
    const char* preferred = i == 0 ? "templates/PlayerRunner" : "templates/EnemyRunner";
    return lx::Content::get().exists(preferred) ? preferred : "templates/Runner";
}

} // namespace

std::string checkedWord(const std::string& raw) {
    std::string word = Text::composed(raw);
    if (word.empty()) throw AuthoringError("the word is empty; give the level's answer word");
    if (!Text::allLetters(word))
        throw AuthoringError(
            "the word \"" + raw +
            "\" holds characters that are not letters (blanks, digits or punctuation); use letters only");
    for (const std::string& up : upperUnits(word))
        if (Text::unitLength(up) != 1)
            throw AuthoringError("the word \"" + raw +
                                 "\" has a letter whose upper case is not a single letter (" + up +
                                 "); a cube shows one letter");
    return word;
}

void validate(const LevelSpec& s) {
    checkedWord(s.word);
    if (s.difficulty < 1)
        throw AuthoringError("the difficulty must be at least 1 (got " + std::to_string(s.difficulty) + ")");
    if (s.size.x < 1 || s.size.y < 1)
        throw AuthoringError("the field needs at least one column and one row (got " +
                             std::to_string(s.size.x) + " x " + std::to_string(s.size.y) + ")");
    if (!(std::isfinite(s.spacing.x) && std::isfinite(s.spacing.y) && s.spacing.x > 0 && s.spacing.y > 0))
        throw AuthoringError("the field spacing must be two positive numbers");
    if (!(std::isfinite(s.slotSpacing) && s.slotSpacing > 0))
        throw AuthoringError("the slot spacing must be positive");
    if (s.randomLetters < 0) throw AuthoringError("the number of extra random letters cannot be negative");
    if (s.runners.empty()) throw AuthoringError("a level needs at least one runner");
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
            throw AuthoringError("picture \"" + s.picture + "\" not found in the content root");
    }
}

lx::Json buildLevel(const LevelSpec& plan) {
    validate(plan);
    const std::string word = checkedWord(plan.word);
    std::string upper;
    for (auto& u : upperUnits(word))
        upper += u;
    const int letters = static_cast<int>(Text::unitLength(word));
    const int runners = static_cast<int>(plan.runners.size());
    const bool carrierTemplate = lx::Content::get().exists(kCarrierTemplate);

    lx::Json doc;
    std::vector<lx::Vec3> starts;
    {
        lx::World scratch;
        lx::Scene& sc = scratch.scene();
        lx::GameObject* root = sc.createObject(plan.name);
        auto* levelFeel = root->addComponent<OrvixFeel>();
        Orvix::SOCodes::Config& config = levelFeel->Data().config;

        // Seen from the camera (which looks along +z): the runners start in a row at the near edge
        // of the movement bounds, the field begins a little beyond them, and the boards follow the
        // field in one column, one row per runner, each with its trash pile to its right. One column
        // keeps the layout narrow, which suits a portrait screen.
        const float fieldW = static_cast<float>(plan.size.x - 1) * plan.spacing.x;
        const float fieldD = static_cast<float>(plan.size.y - 1) * plan.spacing.y;
        const auto& bounds = config.characterMovementBounds;
        const float startZ = std::isfinite(bounds.zmin) ? bounds.zmin + 1.0f : -fieldD * 0.5f - 2.5f;
        const float fieldZ = startZ + kFieldGap;
        const float boardW = static_cast<float>(letters) * plan.slotSpacing + 0.6f;
        const float firstBoardZ = fieldZ + fieldD + kBoardGap;
        auto boardZ = [&](int i) { return firstBoardZ + static_cast<float>(i) * kBoardPitch; };
        const float lastBoardZ = boardZ(runners - 1);
        // The board and its pile are centred together on the field's axis.
        const float boardX = -(kTrashGap + kTrashSize) * 0.5f;
        const float trashX = boardX + boardW * 0.5f + kTrashGap + kTrashSize * 0.5f;
        if (std::isfinite(bounds.zmax) && lastBoardZ - 1.0f > bounds.zmax)
            throw AuthoringError("the last board would lie beyond the runners' reach (its z is " +
                                 std::to_string(lastBoardZ) + ", the movement bounds end at " +
                                 std::to_string(bounds.zmax) + "); use a smaller field or fewer runners");
        if (std::isfinite(bounds.xmax) && std::isfinite(bounds.xmin) &&
            (fieldW * 0.5f > bounds.xmax || -fieldW * 0.5f < bounds.xmin))
            throw AuthoringError("the field is wider than the runners' movement bounds; use fewer columns");
        auto across = [&](int i, float step) {
            return (static_cast<float>(i) - static_cast<float>(runners - 1) * 0.5f) * step;
        };

        // The whole layout, for the ground and the camera.
        const float left = std::min({-fieldW * 0.5f - 0.5f, boardX - boardW * 0.5f, across(0, 2.0f) - 0.5f});
        const float right =
            std::max({fieldW * 0.5f + 0.5f, trashX + kTrashSize * 0.5f, across(runners - 1, 2.0f) + 0.5f});
        const float nearZ = startZ - 1.0f;
        const float farZ = lastBoardZ + 1.0f;

        lx::GameObject* ground = sc.createObject("Ground", &root->transform());
        // It reaches the movement bounds too, so a runner never walks off it.
        float groundL = std::isfinite(bounds.xmin) ? std::min(left, bounds.xmin) : left;
        float groundR = std::isfinite(bounds.xmax) ? std::max(right, bounds.xmax) : right;
        float groundN = std::isfinite(bounds.zmin) ? std::min(nearZ, bounds.zmin) : nearZ;
        float groundF = std::isfinite(bounds.zmax) ? std::max(farZ, bounds.zmax) : farZ;
        ground->transform().setLocalPosition({(groundL + groundR) * 0.5f, -0.5f, (groundN + groundF) * 0.5f});
        ground->transform().setLocalScale({groundR - groundL + 4.0f, 1, groundF - groundN + 4.0f});
        ground->addComponent<lx::BoxCollider>();
        auto* groundLook = ground->addComponent<lx::MeshRenderer>();
        groundLook->color = lx::Color(0.55f, 0.72f, 0.5f, 1);
        groundLook->glossiness = 0; // grass has no highlight, and a matte surface is cheaper to draw

        // Corners the camera rig keeps in view (found by their tag).
        lx::GameObject* frame = sc.createObject("CameraFrame", &root->transform());
        const lx::Vec3 corners[] = {{left, 0, nearZ}, {right, 0, nearZ}, {left, 0, farZ}, {right, 0, farZ}};
        const char* cornerNames[] = {"NearLeft", "NearRight", "FarLeft", "FarRight"};
        for (int c = 0; c < 4; ++c) {
            lx::GameObject* corner = sc.createObject(cornerNames[c], &frame->transform());
            corner->setTag(kFrameTag);
            corner->transform().setLocalPosition(corners[c]);
        }

        lx::GameObject* feelRoot = sc.createObject("Feel", &root->transform());

        // The slot template comes from the configuration; ours when it names none.
        if (!config.letterAreaPrefab) config.letterAreaPrefab = lx::Content::get().loadPrefab(kSlotTemplate);

        for (int i = 0; i < runners; ++i) {
            const RunnerSpec& r = plan.runners[static_cast<size_t>(i)];
            lx::GameObject* board = sc.createObject("Board_" + r.name, &root->transform());
            board->transform().setLocalPosition({boardX, 0.5f, boardZ(i)});
            auto* area = board->addComponent<WordArea>();
            area->playerName = r.name;
            area->space = plan.slotSpacing;
            area->Generate(upper);
            plate(sc, &board->transform(), {0, -0.52f, 0}, {boardW, 0.06f, 1.8f},
                  lx::Color(0.3f, 0.36f, 0.55f, 1));
            auto* trigger = board->addComponent<lx::BoxCollider>();
            trigger->setIsTrigger(true);
            trigger->setSize({boardW, 3, kBoardPitch});

            if (i > 0) board->addComponent<lx::SoundZone>()->gain = kRivalSoundGain;

            lx::GameObject* trash = sc.createObject("Trash_" + r.name, &root->transform());
            if (i > 0) trash->addComponent<lx::SoundZone>()->gain = kRivalSoundGain;
            trash->transform().setLocalPosition({trashX, 0.5f, boardZ(i)});
            trash->addComponent<Trash>()->playerName = r.name;
            plate(sc, &trash->transform(), {0, -0.52f, 0}, {kTrashSize, 0.06f, kTrashSize},
                  lx::Color(0.45f, 0.42f, 0.4f, 1));

            lx::GameObject* enter = sc.createObject("enterWordArea" + r.name, &feelRoot->transform());
            addTag(*levelFeel, "enterWordArea" + r.name, addPunch(*enter, board, 0.15f, 0.25f));
            lx::GameObject* exit = sc.createObject("exitWordArea" + r.name, &feelRoot->transform());
            addTag(*levelFeel, "exitWordArea" + r.name, addPunch(*exit, board, 0.08f, 0.2f));

            starts.push_back({across(i, 2.0f), 0, startZ});
            if (!carrierTemplate) {
                lx::GameObject* carrier = sc.createObject("Carrier_" + r.name, &root->transform());
                carrier->transform().setLocalPosition(starts.back());
                auto* feel = carrier->addComponent<OrvixFeel>();
                auto* t = carrier->addComponent<Transporter>();
                t->playerName = r.name;
                // The anchors share one pivot at the carrier's base, so the stack reads as a tower.
                for (int a = 0; a < kAnchors; ++a) {
                    lx::GameObject* anchor =
                        sc.createObject("Anchor" + std::to_string(a), &carrier->transform());
                    t->transporterChilds.emplace_back(&anchor->transform());
                }
                lx::GameObject* fx = sc.createObject("Feel", &carrier->transform());
                lx::GameObject* add = sc.createObject("addStack", &fx->transform());
                addTag(*feel, "addStack", addPunch(*add, carrier, 0.12f, 0.15f));
            }
        }

        lx::GameObject* fieldGo = sc.createObject("Field", &root->transform());
        fieldGo->transform().setLocalPosition({-fieldW * 0.5f, 0.5f, fieldZ});
        auto* field = fieldGo->addComponent<AlphabetController>();
        auto* level = root->addComponent<Level>();
        level->targetWord = word;
        level->orvixFeel.reset(levelFeel);
        level->question = plan.question;
        level->image.path = plan.picture;
        level->difficult = plan.difficulty;

        field->targetWord = word;
        field->size = plan.size;
        field->space = plan.spacing;
        field->difficult = plan.difficulty;
        field->FillAlphabet();
        field->GenerateTargetAlphabet();
        for (int k = 0; k < plan.randomLetters; ++k)
            field->AddRandomLetter();
        field->ClearLetterBlocks();
        field->UpdateTargetWord();

        doc = lx::Content::serialize(*root);
        nullEmptyPictures(doc);
    }

    // Carriers and runners come from their own templates; each carrier is a sibling placed before
    // its runner, and the field comes last.
    lx::Json& kids = doc["children"];
    lx::Json fieldNode = kids.back();
    kids.erase(kids.size() - 1);
    for (size_t i = 0; i < plan.runners.size(); ++i) {
        const RunnerSpec& r = plan.runners[i];
        if (carrierTemplate) {
            kids.push_back(
                namedNode(kCarrierTemplate, "Transporter", "Carrier_" + r.name, r.name, starts[i]));
            if (i > 0) kids.back()["components"] = lx::Json::array({rivalSoundZone()});
        }
        kids.push_back(
            namedNode(runnerTemplate(plan, i), "Character", "Runner_" + r.name, r.name, starts[i]));
        if (i > 0) kids.back()["components"] = lx::Json::array({rivalSoundZone()});
    }
    kids.push_back(fieldNode);

    // The file must load.
    try {
        lx::Content::get().prefabFromJson(doc, plan.name);
    } catch (const std::exception& e) {
        throw AuthoringError(std::string("the level would not load: ") + e.what());
    }
    return doc;
}

LevelSpec readLevel(const lx::Json& doc) {
    LevelSpec s;
    s.runners.clear();
    if (!doc.is_object()) return s;
    s.name = doc.value("name", s.name);
    int poolSize = -1;
    std::function<void(const lx::Json&)> walk = [&](const lx::Json& node) {
        if (!node.is_object()) return;
        if (auto c = node.find("components"); c != node.end() && c->is_array())
            for (auto& comp : *c) {
                if (!comp.is_object()) continue;
                std::string type = comp.value("type", "");
                if (type == "Level") {
                    s.word = comp.value("targetWord", s.word);
                    s.question = comp.value("question", s.question);
                    if (comp.contains("image") && comp["image"].is_string()) s.picture = comp["image"];
                    s.difficulty = comp.value("difficult", s.difficulty);
                } else if (type == "AlphabetController") {
                    if (s.word.empty()) s.word = comp.value("targetWord", s.word);
                    if (auto z = comp.find("size"); z != comp.end() && z->is_array() && z->size() == 2)
                        s.size = {(*z)[0].get<int>(), (*z)[1].get<int>()};
                    if (auto z = comp.find("space"); z != comp.end() && z->is_array() && z->size() == 2)
                        s.spacing = {(*z)[0].get<float>(), (*z)[1].get<float>()};
                    if (auto p = comp.find("targetAlphabet"); p != comp.end() && p->is_array())
                        poolSize = static_cast<int>(p->size());
                } else if (type == "WordArea") {
                    s.runners.push_back({comp.value("playerName", std::string()), ""});
                    if (comp.contains("space") && comp["space"].is_number()) s.slotSpacing = comp["space"];
                }
            }
        if (node.contains("template") && node.contains("overrides") && node["overrides"].is_array())
            for (auto& o : node["overrides"])
                if (o.is_object() && o.value("type", "") == "Character" && o.contains("fields") &&
                    o["fields"].is_object() && o["fields"].contains("playerName"))
                    for (auto& r : s.runners)
                        if (r.name == o["fields"]["playerName"])
                            r.templatePath = node.value("template", r.templatePath);
        if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
            for (auto& kid : *ch)
                walk(kid);
    };
    walk(doc);
    int wordPool = static_cast<int>(Text::unitLength(s.word)) * s.difficulty;
    if (poolSize > wordPool) s.randomLetters = poolSize - wordPool;
    return s;
}

fs::path levelFile(const std::string& contentName) {
    std::string n = contentName;
    if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0) n.resize(n.size() - 5);
    try {
        return lx::Content::get().resolve(n, ".json");
    } catch (const lx::ContentError& e) {
        throw AuthoringError(std::string("output: ") + e.what());
    }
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
    fs::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw AuthoringError("cannot write " + tmp.string());
        std::string text;
        pretty(doc, text, 0);
        out << text << "\n";
        out.flush();
        if (!out) throw AuthoringError("cannot write " + tmp.string());
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw AuthoringError("cannot replace " + file.string());
    }
    return file;
}

} // namespace Code::Authoring
