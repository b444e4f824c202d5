/*
 * Turns JSON files under a content root into data assets, templates and scenes, and writes live
 * objects back as JSON. Names pass through resolve and text through readJson, then the type
 * registry supplies the readers that fill components and assets. A template is kept as its parsed
 * document and walked again by buildNode for each placement, after a trial build in a scratch
 * scene. A LoadContext carries the file and key path for messages and gathers fixups, which run
 * once the tree they refer to exists. Nested builds share thread-local depth, object count and
 * origin prefix, each restored when its scope ends.
 */
#include "platform/content/Content.h"

#include "platform/content/FileRead.h"
#include "platform/content/Limits.h"
#include "platform/core/Layers.h"
#include "platform/core/RichText.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace lx {

namespace fs = std::filesystem;

// ------------------------------------------------------------------ messages

std::string oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // The unsigned type matters: bytes of 0x80 and above, as in UTF-8 text, pass the test below
    // unchanged, where a signed char would be negative and be escaped.
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7f) {
            out += static_cast<char>(c);
            continue;
        }
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        }
    }
    return out;
}

// Segments starting with "[" or "(" attach directly, others after a dot. The path children, [0],
// components, [1], (Animator), bobHeight in a.json reads "a.json:
// children[0].components[1](Animator).bobHeight".
std::string LoadContext::where() const {
    std::string s = file + ":";
    bool first = true;
    for (auto& seg : path) {
        if (!seg.empty() && (seg[0] == '[' || seg[0] == '('))
            s += seg;
        else {
            s += first ? " " : ".";
            s += seg;
        }
        first = false;
    }
    return s;
}

void LoadContext::fail(const std::string& problem) const {
    // With no path, where() would be the file and a bare colon, giving "a.json:: problem", so the
    // file name is used alone.
    throw ContentError(path.empty() ? file + ": " + problem : where() + ": " + problem);
}

std::string jsonTypeName(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::string:
        return "a text";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "an object";
    default:
        return "an unsupported value";
    }
}

// ------------------------------------------------------------------ registry

TypeRegistry& TypeRegistry::get() {
    // Built on first use, so static initialisers in other source files can register types in
    // whatever order they run.
    static TypeRegistry r;
    return r;
}
const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}
void TypeRegistry::add(TypeInfo info) {
    std::string n = info.name;
    types_.emplace(std::move(n), std::move(info));
}
// Matches the exact dynamic type, so a component whose own class is not registered gives null even
// if its base class is. Types without addTo, which cannot be put on an object, are passed over.
const TypeInfo* TypeRegistry::typeOf(const Component* c) const {
    for (auto& [n, t] : types_)
        if (t.cppType && t.addTo && *t.cppType == typeid(*c)) return &t;
    return nullptr;
}

void readFields(const std::vector<FieldInfo>& fields, void* obj, const Json& j, LoadContext& ctx,
                const char* skipKey) {
    if (!j.is_object()) ctx.fail("expected an object, found " + jsonTypeName(j));
    // The loop follows the keys in the JSON, not the field table, so a field the file leaves out
    // keeps the value the object already has.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (skipKey && it.key() == skipKey) continue;
        const FieldInfo* f = nullptr;
        for (auto& fi : fields)
            if (fi.name == it.key()) f = &fi;
        // Pushed before the check for an unknown field, so that the message names the offending
        // key.
        LoadContext::Push p(ctx, it.key());
        if (!f) ctx.fail("unknown field");
        f->read(obj, it.value(), ctx);
    }
}

Json writeFields(const std::vector<FieldInfo>& fields, const void* obj, const GameObject* root) {
    Json j = Json::object();
    for (auto& f : fields)
        j[f.name] = f.write(obj, root);
    return j;
}

void readFloats(const Json& j, float* out, int n, LoadContext& c) {
    if (!j.is_array() || static_cast<int>(j.size()) != n)
        c.fail("expected a list of " + std::to_string(n) + " numbers, found " + jsonTypeName(j));
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) c.fail("expected a list of " + std::to_string(n) + " numbers");
        // Read as a double first so that a value such as 1e39, too large for a float, is reported
        // instead of being narrowed. Elements before the bad one have already been stored in out.
        double d = j[i].get<double>();
        if (!std::isfinite(d)) c.fail("number is not finite");
        if (std::fabs(d) > std::numeric_limits<float>::max()) c.fail("number out of range");
        out[i] = static_cast<float>(d);
    }
}

void Codec<Color>::read(const Json& j, Color& v, LoadContext& c) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            c.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        if (!richtext::parseHexColor(std::string_view(s).substr(1), v))
            c.fail("bad hexadecimal digit in colour");
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        c.fail("expected a colour [r, g, b(, a)], found " + jsonTypeName(j));
    // The fourth entry supplies the alpha when the list has three numbers: [1, 0, 0] becomes 1, 0,
    // 0, 1.
    float f[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) c.fail("expected numbers in a colour");
        if (std::fabs(j[i].get<double>()) > std::numeric_limits<float>::max()) c.fail("number out of range");
        f[i] = j[i].get<float>();
    }
    v = Color(f[0], f[1], f[2], f[3]);
}

void Codec<Picture>::read(const Json& j, Picture& v, LoadContext& c) {
    if (j.is_null()) {
        v.path.clear();
        return;
    }
    if (!j.is_string()) c.fail("expected a picture path, found " + jsonTypeName(j));
    std::string p = j.get<std::string>();
    if (p.empty()) {
        v.path.clear(); // written back as "" for no picture
        return;
    }
    if (p.rfind("emoji:", 0) == 0) {
        // Six is the length of "emoji:", so the prefix with nothing after it is refused. The limit
        // that follows counts bytes, not characters.
        if (p.size() == 6) c.fail("empty emoji picture");
        if (p.size() - 6 > limits::kEmojiBytes)
            c.fail("emoji picture past the limit of " + std::to_string(limits::kEmojiBytes) + " bytes");
        v.path = p;
        return;
    }
    fs::path file;
    try {
        file = Content::get().resolve(p, "");
    } catch (const ContentError& e) {
        // Failing through the context puts the referring file and field in front of the message,
        // which by itself names only the picture.
        c.fail(e.what());
    }
    // The header alone: the picture is decoded when it is first drawn.
    FileRead head = readFileStart(file, 24, limits::kPictureFileBytes);
    if (head.status == ReadStatus::Missing) c.fail("picture \"" + p + "\" does not exist");
    if (!head.ok()) c.fail("picture \"" + p + "\": " + head.problem(limits::kPictureFileBytes));
    long w = 0, h = 0;
    if (!pngSize(head.data, w, h)) c.fail("picture \"" + p + "\" is not a PNG file");
    // The sides are tested before the product, so w * h is computed only for sides within the
    // limit.
    if (w < 1 || h < 1 || w > limits::kPictureSide || h > limits::kPictureSide ||
        w * h > limits::kPicturePixels)
        c.fail("picture \"" + p + "\" claims " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels; the limit is " + std::to_string(limits::kPictureSide) + " on a side");
    v.path = p;
}

void Codec<PrefabRef>::read(const Json& j, PrefabRef& v, LoadContext& c) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) c.fail("expected a template path, found " + jsonTypeName(j));
    try {
        // Loading here runs the target's trial build if it is not cached yet. A template that
        // names itself in a field gets its own cached entry, because loadPrefab stores that before
        // building.
        v = Content::get().loadPrefab(j.get<std::string>());
    } catch (const ContentError& e) {
        c.fail(std::string("broken reference: ") + e.what());
    }
}

// Climbs from the target to the root collecting names, then joins them in reverse: Hand under Arm
// under the root gives "Arm/Hand". The root itself is "."; a null argument or a target outside the
// root gives an empty text.
std::string pathFrom(const GameObject* root, const GameObject* target) {
    if (!root || !target) return "";
    if (root == target) return ".";
    std::vector<const std::string*> names;
    const Transform* t = &target->transform();
    while (t && &t->gameObject() != root) {
        names.push_back(&t->gameObject().name());
        t = t->parent();
    }
    if (!t) return "";
    std::string s;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!s.empty()) s += "/";
        s += **it;
    }
    return s;
}

GameObject* objectAt(GameObject* root, std::string_view path) {
    if (!root) return nullptr;
    if (path.empty() || path == ".") return root;
    Transform* t = root->transform().find(path);
    return t ? &t->gameObject() : nullptr;
}

// ------------------------------------------------------------------ templates

namespace {

// Bounds templates placed inside templates. The depth argument grows only where a node places a
// template; plain children keep their parent's value.
constexpr int kMaxNesting = 32;
// Objects inside objects, across nested templates: a bound keeps a hostile file off the stack's end.
constexpr int kMaxDepth = 256;
// Counts the buildNode calls now running on this thread, through all nested templates. Zero tells
// JsonPrefab::buildAt that it is the outermost build.
thread_local int buildDepth = 0;
struct DepthGuard {
    DepthGuard() { ++buildDepth; }
    ~DepthGuard() { --buildDepth; }
};
// The authored object a node stands for: its file and path, under the node that placed its template
// (so two placements of one template are two objects, and every build of a node is the same one).
thread_local uint64_t originPrefix = 0;
uint64_t originOf(const LoadContext& ctx) {
    // A 64-bit FNV-1a hash, started from the basis mixed with the placing node's origin. The same
    // node under the same placement therefore gets the same value in every build.
    uint64_t h = 14695981039346656037ull ^ originPrefix;
    auto mix = [&h](std::string_view s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
        // A byte that UTF-8 text cannot contain closes each part, so that "ab", "c" and "a", "bc"
        // do not feed the hash the same bytes.
        h ^= 0xff;
        h *= 1099511628211ull;
    };
    mix(ctx.file);
    for (auto& seg : ctx.path)
        mix(seg);
    // Zero is replaced by one, so an origin from here is nonzero.
    return h ? h : 1;
}

// Objects of the outermost build in progress: templates that each place the next twice would
// otherwise double the count with every file.
thread_local long builtObjects = 0;
// A build counted on its own: the outermost one, and a template's trial build on its first load.
thread_local const std::string* countedFile = nullptr;
// Starts a separate object count and restores the outer one when it ends, also when an exception
// passes through. countedFile points at this object's own file member, which is why the scope
// cannot be copied.
struct CountScope {
    long saved = builtObjects;
    const std::string* savedFile = countedFile;
    std::string file;
    explicit CountScope(std::string f) : file(std::move(f)) {
        builtObjects = 0;
        countedFile = &file;
    }
    ~CountScope() {
        builtObjects = saved;
        countedFile = savedFile;
    }
    CountScope(const CountScope&) = delete;
    CountScope& operator=(const CountScope&) = delete;
};

GameObject* buildNode(Scene& scene, const Json& node, Transform* parent, LoadContext& ctx, int depth);

void applyPose(GameObject* go, const Json& node, LoadContext& ctx) {
    // Each key is applied only when present. On a node that places a template, the root therefore
    // keeps whatever the template set, except for the values the node names itself.
    if (auto it = node.find("position"); it != node.end()) {
        LoadContext::Push p(ctx, "position");
        Vec3 v;
        Codec<Vec3>::read(*it, v, ctx);
        go->transform().setLocalPosition(v);
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        LoadContext::Push p(ctx, "rotation");
        Quat q;
        Codec<Quat>::read(*it, q, ctx);
        go->transform().setLocalRotation(q);
    }
    if (auto it = node.find("scale"); it != node.end()) {
        LoadContext::Push p(ctx, "scale");
        Vec3 v;
        Codec<Vec3>::read(*it, v, ctx);
        go->transform().setLocalScale(v);
    }
    if (auto it = node.find("name"); it != node.end()) {
        LoadContext::Push p(ctx, "name");
        std::string n;
        Codec<std::string>::read(*it, n, ctx);
        go->setName(n);
    }
    if (auto it = node.find("layer"); it != node.end()) {
        LoadContext::Push p(ctx, "layer");
        if (it->is_string()) {
            int l = layers::fromName(it->get<std::string>());
            if (l < 0) ctx.fail("unknown layer \"" + it->get<std::string>() + "\"");
            go->setLayer(l);
        } else {
            // A layer may also be given as a number, from 0 to 31.
            int l = 0;
            Codec<int>::read(*it, l, ctx);
            if (l < 0 || l > 31) ctx.fail("layer out of range");
            go->setLayer(l);
        }
    }
    if (auto it = node.find("tag"); it != node.end()) {
        LoadContext::Push p(ctx, "tag");
        std::string t;
        Codec<std::string>::read(*it, t, ctx);
        go->setTag(t);
    }
}

// A template held as parsed JSON. Building walks the document again each time and leaves it
// unchanged, so one instance serves any number of placements. The path is kept without its
// extension.
class JsonPrefab : public Prefab {
  public:
    JsonPrefab(Json doc, std::string path) : doc_(std::move(doc)), path_(std::move(path)) {}
    GameObject* build(Scene& scene, Transform* parent) const override { return buildAt(scene, parent, 0); }
    GameObject* buildAt(Scene& scene, Transform* parent, int depth) const {
        // Nested builds (templates this one places) add to the outermost build's count.
        std::optional<CountScope> count;
        // When loadPrefab starts a trial build in the middle of another build, the depth is
        // already above zero and the scope opened by loadPrefab does the counting instead.
        if (buildDepth == 0) count.emplace(path_ + ".json");
        LoadContext ctx;
        ctx.file = path_ + ".json";
        GameObject* root = nullptr;
        try {
            root = buildNode(scene, doc_, parent, ctx, depth);
            ctx.root = root;
            // References wait until here because a field may name an object that comes later in
            // the document than the component holding it.
            for (auto& f : ctx.fixups)
                f(root);
        } catch (...) {
            // Reached with a root only when a fixup fails. If buildNode threw, root is still null
            // and buildNode has already destroyed what it made.
            if (root) scene.destroyImmediate(root);
            throw;
        }
        return root;
    }
    const std::string& path() const override { return path_; }
    const Json& doc() const { return doc_; }

  private:
    Json doc_;
    std::string path_;
};

// A node holds only the keys below, and neither it nor the templates it places nest too deeply.
void checkNode(const Json& node, LoadContext& ctx, int depth) {
    if (!node.is_object()) ctx.fail("expected an object node, found " + jsonTypeName(node));
    // A template that places itself is found in the cache, so loading does not stop it; this does.
    // The outermost template has depth 0 and the check passes up to 32, so the build fails on
    // reaching 33.
    if (depth > kMaxNesting) ctx.fail("templates nest too deeply (a template includes itself?)");
    // The guard in buildNode has already counted this node, so the outermost one is at 1 and the
    // first at 257 is refused.
    if (buildDepth > kMaxDepth)
        ctx.fail("objects nest more than " + std::to_string(kMaxDepth) + " levels deep");
    static const char* known[] = {"name",  "active",     "layer",    "tag",      "position", "rotation",
                                  "scale", "components", "children", "template", "overrides"};
    for (auto it = node.begin(); it != node.end(); ++it)
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) ==
            std::end(known)) {
            LoadContext::Push p(ctx, it.key());
            ctx.fail("unknown key");
        }
}

// The node's object: the root of the template it places, or a new empty one.
GameObject* createNodeObject(Scene& scene, const Json& node, Transform* parent, LoadContext& ctx, int depth) {
    // A node that places a template is that template's root, counted when the template builds it.
    // The error names the template being built as a whole: the object past the count is not at fault.
    if (!node.contains("template") && ++builtObjects > limits::kTemplateObjects)
        throw ContentError((countedFile ? *countedFile : ctx.file) + ": builds more than " +
                           std::to_string(limits::kTemplateObjects) +
                           " objects (counting those of the templates it places)");
    // Taken before "template" is pushed and before the prefix changes, so it identifies the
    // placing node by its own path.
    const uint64_t origin = originOf(ctx);
    auto t = node.find("template");
    if (t == node.end()) {
        GameObject* go = scene.createObject("Object", parent);
        go->setOrigin(origin);
        return go;
    }
    LoadContext::Push p(ctx, "template");
    if (!t->is_string()) ctx.fail("expected a template path");
    PrefabRef pref;
    try {
        pref = Content::get().loadPrefab(t->get<std::string>());
    } catch (const ContentError& e) {
        ctx.fail(std::string("broken reference: ") + e.what());
    }
    auto* jp = dynamic_cast<const JsonPrefab*>(pref.get());
    // While the template builds, its nodes mix this node's origin into their own. The destructor
    // puts the old prefix back on failure too, so that later siblings are not hashed under the
    // wrong placement.
    struct PrefixScope {
        uint64_t saved = originPrefix;
        explicit PrefixScope(uint64_t p) { originPrefix = p; }
        ~PrefixScope() { originPrefix = saved; }
    } prefix(origin);
    // Only a JSON template can carry the nesting depth onward; other kinds of prefab are built
    // through the plain interface.
    GameObject* go = jp ? jp->buildAt(scene, parent, depth + 1) : pref->build(scene, parent);
    // Replaces the origin the root received from its own file: the object now stands for the node
    // that placed it.
    go->setOrigin(origin);
    return go;
}

// Field values set on components of a nested template: [{"path", "type", "fields"}].
void applyOverrides(GameObject* go, const Json& list, LoadContext& ctx) {
    LoadContext::Push p(ctx, "overrides");
    if (!list.is_array()) ctx.fail("expected a list of overrides");
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& oj = list[i];
        LoadContext::Push pi(ctx, "[" + std::to_string(i) + "]");
        if (!oj.is_object() || !oj.contains("type") || !oj["type"].is_string() || !oj.contains("fields"))
            ctx.fail("an override holds \"type\", \"fields\" and an optional \"path\"");
        // Without a path, the override applies to the root of the placed template.
        std::string path = oj.value("path", std::string("."));
        GameObject* target = objectAt(go, path);
        if (!target) ctx.fail("no object at \"" + path + "\"");
        const TypeInfo* info = TypeRegistry::get().find(oj["type"].get<std::string>());
        if (!info || !info->addTo)
            ctx.fail("unknown component type \"" + oj["type"].get<std::string>() + "\"");
        Component* comp = nullptr;
        // The first component of the named type is taken, so with two of one type on an object the
        // override changes the earlier one.
        for (auto& c : target->components())
            if (TypeRegistry::get().typeOf(c.get()) == info) {
                comp = c.get();
                break;
            }
        if (!comp) ctx.fail("\"" + path + "\" has no " + info->name);
        LoadContext::Push pf(ctx, "fields");
        // References in overrides resolve from the nested template's root.
        LoadContext sub;
        // The file and path are copied so that errors still give the full place in the outer
        // document, while the fixups stay in a list of their own.
        sub.file = ctx.file;
        sub.path = ctx.path;
        readFields(info->fields, const_cast<void*>(info->componentObject(comp)), oj["fields"], sub);
        // These can run at once, since the placed template is already complete, whereas the outer
        // document's references wait for the rest of its tree.
        for (auto& f : sub.fixups)
            f(go);
    }
}

void addComponents(GameObject* go, const Json& list, LoadContext& ctx) {
    LoadContext::Push p(ctx, "components");
    if (!list.is_array()) ctx.fail("expected a list of components");
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& cj = list[i];
        LoadContext::Push pi(ctx, "[" + std::to_string(i) + "]");
        if (!cj.is_object()) ctx.fail("expected a component object");
        auto ty = cj.find("type");
        if (ty == cj.end() || !ty->is_string()) ctx.fail("component without a \"type\"");
        const TypeInfo* info = TypeRegistry::get().find(ty->get<std::string>());
        if (!info || !info->addTo) ctx.fail("unknown component type \"" + ty->get<std::string>() + "\"");
        // Added once the type is known, so that field errors name the component as well as its
        // index.
        LoadContext::Push pt(ctx, "(" + info->name + ")");
        auto [comp, obj] = info->addTo(*go);
        (void)comp;
        // "type" is skipped because it selects the component and is not one of its fields.
        // References go to the outer context and are resolved after the whole tree is built.
        readFields(info->fields, obj, cj, ctx, "type");
    }
}

void buildChildren(Scene& scene, GameObject* go, const Json& list, LoadContext& ctx, int depth) {
    LoadContext::Push p(ctx, "children");
    if (!list.is_array()) ctx.fail("expected a list of children");
    for (size_t i = 0; i < list.size(); ++i) {
        LoadContext::Push pi(ctx, "[" + std::to_string(i) + "]");
        // The same depth is passed on, as a child is not a nested template; the guard in buildNode
        // counts the extra level of objects.
        buildNode(scene, list[i], &go->transform(), ctx, depth);
    }
}

GameObject* buildNode(Scene& scene, const Json& node, Transform* parent, LoadContext& ctx, int depth) {
    DepthGuard guard; // held while the children build
    checkNode(node, ctx, depth);
    GameObject* go = createNodeObject(scene, node, parent, ctx, depth);
    try {
        applyPose(go, node, ctx);
        if (auto it = node.find("active"); it != node.end()) {
            LoadContext::Push p(ctx, "active");
            bool a = true;
            Codec<bool>::read(*it, a, ctx);
            go->setActive(a);
        }
        // Overrides come before the node's own components and children, so their paths and types
        // can match only what the placed template built.
        if (auto it = node.find("overrides"); it != node.end()) applyOverrides(go, *it, ctx);
        if (auto it = node.find("components"); it != node.end()) addComponents(go, *it, ctx);
        if (auto it = node.find("children"); it != node.end()) buildChildren(scene, go, *it, ctx, depth);
    } catch (...) {
        // Removes this object with whatever was built under it. Each enclosing buildNode does the
        // same as the exception passes, so a failed build leaves no partial tree in the scene.
        scene.destroyImmediate(go);
        throw;
    }
    return go;
}

} // namespace

// ------------------------------------------------------------------ content root

std::shared_ptr<DataAsset> loadAssetByName(std::string_view name) {
    return Content::get().loadAsset(name);
}

namespace {

// Where the shipped content is, found from the program's own place so that an install moved
// anywhere (or an unpacked package) still runs: the configured install layout, the Debian games
// layout, the plain one, then a build folder's "assets".
fs::path shippedContentRoot() {
#ifdef LEXIRUN_CONTENT_DIR
    // A folder fixed at build time is taken as it is, with no search.
    return LEXIRUN_CONTENT_DIR;
#else
    std::error_code ec;
    // On Linux this link leads to the running program's file, so the search does not depend on the
    // working directory. If it cannot be read, the relative "assets" is used.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "assets";
    const fs::path dir = exe.parent_path();
    for (const char* rel : {
#ifdef LEXIRUN_DATA_FROM_BIN
             LEXIRUN_DATA_FROM_BIN,
#endif
             "../share/games/lexirun", "../share/lexirun", "assets"}) {
        fs::path root = (dir / rel).lexically_normal();
        // A candidate counts only if it holds the game data file, so an empty or unrelated folder
        // of the same name is passed over and the next one is tried.
        if (fs::is_regular_file(root / "data" / "GameData.json", ec)) return root;
    }
    return "assets";
#endif
}

} // namespace

Content& Content::get() {
    static Content c;
    // Runs once, after c is constructed. Later calls skip it, so a root chosen with setRoot is not
    // overwritten.
    static bool init = [] {
        c.root_ = shippedContentRoot();
        return true;
    }();
    (void)init;
    return c;
}

void Content::setRoot(fs::path root) {
    root_ = std::move(root);
    // Cached entries are keyed by name alone, so those read under the old root would otherwise
    // answer for files under the new one.
    reset();
}

// Empties the caches and the loading stack; the scene list in scenes_ is kept, so scene indices
// stay valid.
void Content::reset() {
    assets_.clear();
    prefabs_.clear();
    given_.clear();
    loading_.clear();
}

void Content::forgetPrefab(std::string_view path) {
    // Paths in given_ are exempt and stay cached.
    if (given_.count(path)) return;
    // A template still being read is on the loading stack; it is dropped when its read fails.
    if (std::find(loading_.begin(), loading_.end(), path) != loading_.end()) return;
    if (auto it = prefabs_.find(path); it != prefabs_.end()) prefabs_.erase(it);
}

fs::path Content::resolve(std::string_view name, std::string_view extension) const {
    std::string n(name);
    if (n.empty()) throw ContentError("an empty content name");
    if (n.find('\0') != std::string::npos || n.find('\\') != std::string::npos)
        throw ContentError("\"" + n + "\": bad characters in a content name");
    fs::path p(n);
    if (p.is_absolute() || n[0] == '/')
        throw ContentError("\"" + n + "\": absolute paths are refused; names stay inside the content root");
    // Whole path components are compared, so "a/../b" is refused while "a..b" is an ordinary name.
    for (auto& part : p)
        if (part == "..") throw ContentError("\"" + n + "\": names that leave the content root are refused");
    // The extension is appended as text rather than replaced, so "a.b" with ".json" becomes
    // "a.b.json".
    return root_ / (n + std::string(extension));
}

bool Content::exists(std::string_view name, std::string_view extension) const {
    try {
        return fs::is_regular_file(resolve(name, extension));
    } catch (const ContentError&) {
        // A name that resolve refuses counts as not existing, so callers can probe without
        // handling ContentError.
        return false;
    }
}

Json Content::readJson(std::string_view name) const {
    fs::path file = resolve(name, ".json");
    // Messages use the name within the content root, not the full location on disk.
    std::string label = std::string(name) + ".json";
    FileRead r = readFileLimited(file, limits::kContentFileBytes);
    if (r.status == ReadStatus::Missing) throw ContentError(label + ": file not found in the content root");
    if (!r.ok()) throw ContentError(label + ": " + r.problem(limits::kContentFileBytes));
    const std::string& text = r.data;
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        throw ContentError(label + ": bad JSON: " + e.what());
    }
}

std::shared_ptr<DataAsset> Content::loadAsset(std::string_view name) {
    if (auto it = assets_.find(name); it != assets_.end()) return it->second;
    resolve(name); // an empty or absolute name is refused as such, not looked for under data/
    std::string file = "data/" + std::string(name);
    Json j = readJson(file);
    LoadContext ctx;
    ctx.file = file + ".json";
    if (!j.is_object()) ctx.fail("expected an object");
    auto ty = j.find("type");
    if (ty == j.end() || !ty->is_string()) ctx.fail("data asset without a \"type\"");
    const TypeInfo* info = TypeRegistry::get().find(ty->get<std::string>());
    if (!info || !info->make) ctx.fail("unknown data asset type \"" + ty->get<std::string>() + "\"");
    auto asset = info->make();
    asset->assetName_ = std::string(name);
    // Cached first, so assets may refer to each other.
    assets_.emplace(std::string(name), asset);
    try {
        readFields(info->fields, info->assetObject(asset.get()), j, ctx, "type");
        // An asset belongs to no scene, so there is no root from which such a reference could be
        // resolved.
        if (!ctx.fixups.empty()) ctx.fail("data assets cannot refer to scene objects");
    } catch (...) {
        // Without this, the next request for the name would get the half-filled asset from the
        // cache instead of the error.
        assets_.erase(std::string(name));
        throw;
    }
    return asset;
}

PrefabRef Content::loadPrefab(std::string_view path) {
    if (auto it = prefabs_.find(path); it != prefabs_.end()) return it->second;
    Json doc = readJson(path);
    auto pref = std::make_shared<JsonPrefab>(std::move(doc), std::string(path));
    // Stored before the trial build, so a template that places itself finds this entry and runs
    // into the nesting limit instead of reading its file again without end.
    prefabs_.emplace(std::string(path), pref);
    // Marks the template as being read, which stops forgetPrefab from dropping the entry while its
    // trial build runs.
    loading_.push_back(std::string(path));
    try {
        // A trial build in a scratch scene finds every broken field before a real scene sees it.
        CountScope count(std::string(path) + ".json");
        Scene scratch;
        scratch.beginBuild();
        pref->build(scratch, nullptr);
    } catch (...) {
        loading_.pop_back();
        prefabs_.erase(std::string(path));
        throw;
    }
    loading_.pop_back();
    return pref;
}

PrefabRef Content::prefabFromJson(Json doc, std::string name) {
    // The result is not cached, so each call makes a separate template. The name serves as its
    // path and as the file in messages, and it also enters the origins of its objects.
    auto pref = std::make_shared<JsonPrefab>(std::move(doc), std::move(name));
    Scene scratch;
    scratch.beginBuild();
    pref->build(scratch, nullptr);
    return pref;
}

PrefabRef Content::loadScene(int index) {
    // The negative test comes first, since the cast would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= scenes_.size())
        throw ContentError("scene index " + std::to_string(index) + " does not exist");
    const std::string& name = scenes_[index];
    // The prefix keeps a scene apart from a template of the same name in the shared cache, as the
    // two hold differently shaped documents.
    std::string key = "#scene:" + name;
    auto it = prefabs_.find(key);
    if (it == prefabs_.end()) {
        Json doc = readJson(name);
        LoadContext ctx;
        ctx.file = name + ".json";
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
            ctx.fail("a scene holds an \"objects\" list");
        for (auto k = doc.begin(); k != doc.end(); ++k)
            if (k.key() != "objects" && k.key() != "layers") {
                LoadContext::Push p(ctx, k.key());
                ctx.fail("unknown key");
            }
        if (doc.contains("layers")) {
            std::vector<std::string> names;
            LoadContext::Push p(ctx, "layers");
            Codec<std::vector<std::string>>::read(doc["layers"], names, ctx);
            // Set before the trial build, because nodes may give their layer by name and an
            // unknown name fails the build.
            layers::setNames(names);
        }
        // A template has a single root node, so the scene's list becomes the children of a made-up
        // one. Errors inside it therefore read "children[2]" for the third entry of "objects".
        Json wrapper = {{"name", "SceneRoot"}, {"children", std::move(doc["objects"])}};
        auto pref = std::make_shared<JsonPrefab>(std::move(wrapper), name);
        {
            Scene scratch;
            scratch.beginBuild();
            pref->build(scratch, nullptr);
        }
        // Stored only once the trial build has passed, so a broken scene is read and reported
        // again on the next request.
        it = prefabs_.emplace(key, pref).first;
    }
    return it->second;
}

void Content::buildScene(World& world, int index) {
    PrefabRef scene = loadScene(index);
    // Scene objects are roots: build under a temporary holder inside one batch, then lift them out.
    Scene& s = world.scene();
    s.beginBuild();
    try {
        GameObject* holder = scene->build(s, nullptr);
        // A copy, because reparenting changes the holder's own list while the loop runs.
        std::vector<Transform*> kids = holder->transform().children();
        for (Transform* k : kids)
            k->setParent(nullptr, false);
        // Destroyed only after its children are lifted out, since they would otherwise go with it.
        s.destroyImmediate(holder);
    } catch (...) {
        // The batch is closed on failure too, so the world's scene is not left in the middle of a
        // build.
        s.endBuild();
        throw;
    }
    s.endBuild();
}

void Content::attach(World& world) {
    // The callback keeps a plain pointer to this object, which must outlive the builder's use by
    // the world.
    world.setSceneBuilder([this](World& w, int i) { buildScene(w, i); });
}

Json Content::serialize(const GameObject& root) {
    // A std::function held by name lets the lambda call itself for the children. Placed templates
    // come out as ordinary nodes with all their contents, with no "template" key.
    std::function<Json(const GameObject&)> node = [&](const GameObject& g) {
        Json j = Json::object();
        j["name"] = g.name();
        // This and the optional keys below are written only when they differ from the default,
        // which keeps the output short; the name is always written.
        if (!g.activeSelf()) j["active"] = false;
        if (g.layer() != 0) j["layer"] = layers::name(g.layer());
        if (!g.tag().empty()) j["tag"] = g.tag();
        const Transform& t = g.transform();
        if (t.localPosition() != Vec3(0)) j["position"] = Codec<Vec3>::write(t.localPosition(), &root);
        // Compared with a small tolerance, unlike position and scale, so that rounding left over
        // from rotation arithmetic is not written out.
        if (angleBetween(t.localRotation(), Quat(1, 0, 0, 0)) > 1e-4f)
            j["rotation"] = Codec<Quat>::write(t.localRotation(), &root);
        if (t.localScale() != Vec3(1)) j["scale"] = Codec<Vec3>::write(t.localScale(), &root);
        Json comps = Json::array();
        for (auto& c : g.components()) {
            const TypeInfo* ti = TypeRegistry::get().typeOf(c.get());
            // Components of unregistered types are left out, as addComponents would have no type
            // name to recreate them from.
            if (!ti) continue;
            Json cj = writeFields(ti->fields, ti->componentObject(c.get()), &root);
            // Written under the key that addComponents reads to choose the type and that
            // readFields is told to skip.
            cj["type"] = ti->name;
            comps.push_back(std::move(cj));
        }
        if (!comps.empty()) j["components"] = std::move(comps);
        Json kids = Json::array();
        for (Transform* k : t.children())
            kids.push_back(node(k->gameObject()));
        if (!kids.empty()) j["children"] = std::move(kids);
        return j;
    };
    return node(root);
}

} // namespace lx
