#pragma once
// How a component or data-asset type declares its authored fields and reads them from JSON, and
// the registry of those types. Component headers need only this; the loader is Content.h.
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace lx {

using Json = nlohmann::json;

/// Control characters of a text written as escapes, so a message stays on one line.
std::string oneLine(const std::string& text);

/// A content file could not be used; the message names the file and the field path, on one line
/// (names and values from the file may hold line breaks).
struct ContentError : std::runtime_error {
    explicit ContentError(const std::string& message) : std::runtime_error(oneLine(message)) {}
};

/// A designer-authored, named, loadable record shared by everyone who loads its name.
class DataAsset {
  public:
    virtual ~DataAsset() = default;
    /// Name it was loaded under ("GameData").
    const std::string& assetName() const { return assetName_; }
    const LifeToken& lifeToken() const { return life_; }

  private:
    friend class Content;
    std::string assetName_;
    LifeToken life_ = std::make_shared<const char>(0);
};

/// A picture: a PNG path inside the content root, or "emoji:<character>".
struct Picture {
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const Picture&) const = default;
};

/// Where a value is being read; builds the "file: a.b[2]" part of messages.
struct LoadContext {
    std::string file;
    std::vector<std::string> path;
    GameObject* root = nullptr;
    /// Run once the tree is built, with the root that paths start from.
    std::vector<std::function<void(GameObject* root)>> fixups;
    std::string where() const;
    [[noreturn]] void fail(const std::string& problem) const;
    struct Push {
        LoadContext& c;
        Push(LoadContext& ctx, std::string seg) : c(ctx) { c.path.push_back(std::move(seg)); }
        ~Push() { c.path.pop_back(); }
    };
};

/// How one field type reads from and writes to JSON. Specialised below for every supported type.
template <class T, class Enable = void> struct Codec;

struct FieldInfo {
    std::string name;
    std::function<void(void* obj, const Json&, LoadContext&)> read;
    std::function<Json(const void* obj, const GameObject* root)> write;
};

/// Collects the authored fields of one type: `f("playerName", &WordArea::playerName);`
template <class T> class Fields {
  public:
    explicit Fields(std::vector<FieldInfo>& out) : out_(out) {}
    template <class F> Fields& operator()(const char* name, F T::*member) {
        out_.push_back(FieldInfo{name,
                                 [member](void* obj, const Json& j, LoadContext& ctx) {
                                     Codec<F>::read(j, static_cast<T*>(obj)->*member, ctx);
                                 },
                                 [member](const void* obj, const GameObject* root) {
                                     return Codec<F>::write(static_cast<const T*>(obj)->*member, root);
                                 }});
        return *this;
    }
    /// A field whose value is checked once read: `check(value, ctx)` fails through the context.
    template <class F, class Check> Fields& operator()(const char* name, F T::*member, Check check) {
        out_.push_back(FieldInfo{name,
                                 [member, check](void* obj, const Json& j, LoadContext& ctx) {
                                     F& v = static_cast<T*>(obj)->*member;
                                     Codec<F>::read(j, v, ctx);
                                     check(static_cast<const F&>(v), ctx);
                                 },
                                 [member](const void* obj, const GameObject* root) {
                                     return Codec<F>::write(static_cast<const T*>(obj)->*member, root);
                                 }});
        return *this;
    }

  private:
    std::vector<FieldInfo>& out_;
};

/// A registered component or data-asset type.
struct TypeInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    std::function<std::pair<Component*, void*>(GameObject&)> addTo; ///< components: the base and the object
    std::function<const void*(const Component*)> componentObject;   ///< components
    std::function<std::shared_ptr<DataAsset>()> make;               ///< data assets
    std::function<void*(DataAsset*)> assetObject;                   ///< data assets
    const std::type_info* cppType = nullptr;
    const FieldInfo* field(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

class TypeRegistry {
  public:
    static TypeRegistry& get();
    const TypeInfo* find(std::string_view name) const;
    void add(TypeInfo info);
    /// The registered type of a component object, or nullptr.
    const TypeInfo* typeOf(const Component* c) const;
    const std::map<std::string, TypeInfo, std::less<>>& all() const { return types_; }

  private:
    std::map<std::string, TypeInfo, std::less<>> types_;
};

template <class T>
concept Describable = requires(Fields<T>& f) {
    T::describe(f);
};

/// Fields of a record type (empty when it declares none).
template <class T> const std::vector<FieldInfo>& recordFields() {
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> v;
        if constexpr (Describable<T>) {
            Fields<T> f(v);
            T::describe(f);
        }
        return v;
    }();
    return fields;
}

template <class T> bool registerComponent(const char* name) {
    TypeInfo info;
    info.name = name;
    info.fields = recordFields<T>();
    std::string nameCopy = name;
    info.addTo = [nameCopy](GameObject& go) -> std::pair<Component*, void*> {
        const TypeInfo* ti = TypeRegistry::get().find(nameCopy);
        auto obj = std::make_unique<T>();
        T* raw = obj.get();
        go.attach(std::move(obj), detectHooks<T>(), &ti->name);
        return {raw, static_cast<void*>(raw)};
    };
    info.componentObject = [](const Component* c) -> const void* {
        return static_cast<const void*>(dynamic_cast<const T*>(c));
    };
    info.cppType = &typeid(T);
    TypeRegistry::get().add(std::move(info));
    return true;
}

template <class T> bool registerAsset(const char* name) {
    TypeInfo info;
    info.name = name;
    info.fields = recordFields<T>();
    info.make = [] { return std::make_shared<T>(); };
    info.assetObject = [](DataAsset* a) -> void* { return static_cast<void*>(dynamic_cast<T*>(a)); };
    info.cppType = &typeid(T);
    TypeRegistry::get().add(std::move(info));
    return true;
}

#define LX_CAT2(a, b) a##b
#define LX_CAT(a, b) LX_CAT2(a, b)
/// Registers a component type under its authored name, in its .cpp file.
#define LX_REGISTER_COMPONENT(Type, Name)                                                                    \
    static const bool LX_CAT(lxRegistered_, __LINE__) = ::lx::registerComponent<Type>(Name);
/// Registers a data-asset type under its authored name, in its .cpp file.
#define LX_REGISTER_ASSET(Type, Name)                                                                        \
    static const bool LX_CAT(lxRegistered_, __LINE__) = ::lx::registerAsset<Type>(Name);

/// Reads the fields of a record object from a JSON object; unknown fields are errors.
void readFields(const std::vector<FieldInfo>& fields, void* obj, const Json& j, LoadContext& ctx,
                const char* skipKey = nullptr);
Json writeFields(const std::vector<FieldInfo>& fields, const void* obj, const GameObject* root);
/// Path of `target` relative to `root` ("." for the root itself, "" when outside).
std::string pathFrom(const GameObject* root, const GameObject* target);
/// The object at a relative path below `root`.
GameObject* objectAt(GameObject* root, std::string_view path);

/// The loaded data asset of this name (the content loader's cache).
std::shared_ptr<DataAsset> loadAssetByName(std::string_view name);

/// Field checks for Fields: at most this many UTF-8 bytes in a text, or this many entries in a list.
struct MaxBytes {
    std::size_t limit;
    void operator()(const std::string& v, LoadContext& c) const {
        if (v.size() > limit)
            c.fail("text of " + std::to_string(v.size()) + " bytes is longer than the limit of " +
                   std::to_string(limit));
    }
};
struct MaxItems {
    std::size_t limit;
    template <class V> void operator()(const V& v, LoadContext& c) const {
        if (v.size() > limit)
            c.fail("list of " + std::to_string(v.size()) + " entries is longer than the limit of " +
                   std::to_string(limit));
    }
};

// ------------------------------------------------------------------ codecs

std::string jsonTypeName(const Json& j);

template <> struct Codec<bool> {
    static void read(const Json& j, bool& v, LoadContext& c) {
        if (!j.is_boolean()) c.fail("expected a boolean, found " + jsonTypeName(j));
        v = j.get<bool>();
    }
    static Json write(bool v, const GameObject*) { return v; }
};

template <class T> struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void read(const Json& j, T& v, LoadContext& c) {
        if (!j.is_number_integer()) c.fail("expected an integer, found " + jsonTypeName(j));
        if (j.is_number_unsigned()) {
            auto u = j.get<unsigned long long>();
            if (u > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
                c.fail("integer out of range");
            v = static_cast<T>(u);
            return;
        }
        auto s = j.get<long long>();
        if (s < static_cast<long long>(std::numeric_limits<T>::min()) ||
            (s > 0 && static_cast<unsigned long long>(s) >
                          static_cast<unsigned long long>(std::numeric_limits<T>::max())))
            c.fail("integer out of range");
        v = static_cast<T>(s);
    }
    static Json write(T v, const GameObject*) { return v; }
};

template <class T> struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void read(const Json& j, T& v, LoadContext& c) {
        if (!j.is_number()) c.fail("expected a number, found " + jsonTypeName(j));
        double d = j.get<double>();
        if (!std::isfinite(d)) c.fail("number is not finite");
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) c.fail("number out of range");
        v = static_cast<T>(d);
    }
    static Json write(T v, const GameObject*) { return v; }
};

/// Enumerations are authored by name or as integers. Every authored enumeration specialises
/// EnumNames<T>: its names are also its range, so an integer that names no value is refused.
template <class T> struct EnumNames {
    using Unnamed = void;
    static const std::vector<std::pair<const char*, T>>& names() {
        static const std::vector<std::pair<const char*, T>> none;
        return none;
    }
};
/// Flag enumerations (combined with |) take any combination of their named bits.
template <class T> struct EnumFlags : std::false_type {};
template <class T> struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void read(const Json& j, T& v, LoadContext& c) {
        static_assert(
            !requires { typename EnumNames<T>::Unnamed; },
            "an authored enumeration needs EnumNames<T>, which also gives its range");
        if (j.is_string()) {
            for (auto& [n, e] : EnumNames<T>::names())
                if (j.get<std::string>() == n) {
                    v = e;
                    return;
                }
            c.fail("unknown value \"" + j.get<std::string>() + "\"");
        }
        if (!j.is_number_integer()) c.fail("expected an integer or a name, found " + jsonTypeName(j));
        if (!j.is_number_unsigned() && j.get<long long>() < 0)
            c.fail("value " + std::to_string(j.get<long long>()) + " out of range");
        const unsigned long long raw = j.get<unsigned long long>();
        using U = std::make_unsigned_t<std::underlying_type_t<T>>;
        unsigned long long allowed = 0;
        bool named = false;
        for (auto& [n, e] : EnumNames<T>::names()) {
            allowed |= static_cast<U>(e);
            named = named || static_cast<unsigned long long>(static_cast<U>(e)) == raw;
        }
        if (EnumFlags<T>::value ? (raw & ~allowed) != 0 : !named)
            c.fail("value " + std::to_string(raw) + " out of range");
        v = static_cast<T>(raw);
    }
    static Json write(T v, const GameObject*) {
        for (auto& [n, e] : EnumNames<T>::names())
            if (e == v) return n;
        return static_cast<long long>(v);
    }
};

template <> struct Codec<std::string> {
    static void read(const Json& j, std::string& v, LoadContext& c) {
        if (!j.is_string()) c.fail("expected a text, found " + jsonTypeName(j));
        v = j.get<std::string>();
    }
    static Json write(const std::string& v, const GameObject*) { return v; }
};

void readFloats(const Json& j, float* out, int n, LoadContext& c);
template <> struct Codec<Vec2> {
    static void read(const Json& j, Vec2& v, LoadContext& c) { readFloats(j, &v.x, 2, c); }
    static Json write(Vec2 v, const GameObject*) { return Json::array({v.x, v.y}); }
};
template <> struct Codec<Vec3> {
    static void read(const Json& j, Vec3& v, LoadContext& c) { readFloats(j, &v.x, 3, c); }
    static Json write(Vec3 v, const GameObject*) { return Json::array({v.x, v.y, v.z}); }
};
template <> struct Codec<Vec4> {
    static void read(const Json& j, Vec4& v, LoadContext& c) { readFloats(j, &v.x, 4, c); }
    static Json write(Vec4 v, const GameObject*) { return Json::array({v.x, v.y, v.z, v.w}); }
};
/// Rotations are authored as Euler degrees [x, y, z].
template <> struct Codec<Quat> {
    static void read(const Json& j, Quat& v, LoadContext& c) {
        Vec3 e;
        readFloats(j, &e.x, 3, c);
        v = fromEuler(e);
    }
    static Json write(Quat v, const GameObject*) {
        Vec3 e = toEuler(v);
        return Json::array({e.x, e.y, e.z});
    }
};
/// Colours as [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <> struct Codec<Color> {
    static void read(const Json& j, Color& v, LoadContext& c);
    static Json write(Color v, const GameObject*) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <class T> struct Codec<std::vector<T>> {
    static void read(const Json& j, std::vector<T>& v, LoadContext& c) {
        if (!j.is_array()) c.fail("expected a list, found " + jsonTypeName(j));
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Push p(c, "[" + std::to_string(i) + "]");
            Codec<T>::read(j[i], v[i], c);
        }
    }
    static Json write(const std::vector<T>& v, const GameObject* root) {
        Json a = Json::array();
        for (auto& e : v)
            a.push_back(Codec<T>::write(e, root));
        return a;
    }
};

template <> struct Codec<Picture> {
    static void read(const Json& j, Picture& v, LoadContext& c);
    static Json write(const Picture& v, const GameObject*) { return v.path; }
};

template <> struct Codec<PrefabRef> {
    static void read(const Json& j, PrefabRef& v, LoadContext& c);
    static Json write(const PrefabRef& v, const GameObject*) { return v ? Json(v->path()) : Json(nullptr); }
};

/// Data assets by name.
template <class T> struct Codec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<DataAsset, T>>> {
    static void read(const Json& j, std::shared_ptr<T>& v, LoadContext& c) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) c.fail("expected a data asset name, found " + jsonTypeName(j));
        std::shared_ptr<DataAsset> a;
        try {
            a = loadAssetByName(j.get<std::string>());
        } catch (const ContentError& e) {
            c.fail(std::string("broken reference: ") + e.what());
        }
        v = std::dynamic_pointer_cast<T>(a);
        if (!v) c.fail("data asset \"" + j.get<std::string>() + "\" is of the wrong type");
    }
    static Json write(const std::shared_ptr<T>& v, const GameObject*) {
        return v ? Json(v->assetName()) : Json(nullptr);
    }
};

/// Records authored inline (plain structs with a describe()).
template <class T> struct Codec<T, std::enable_if_t<Describable<T> && !std::is_base_of_v<Component, T>>> {
    static void read(const Json& j, T& v, LoadContext& c) {
        if (!j.is_object()) c.fail("expected an object, found " + jsonTypeName(j));
        readFields(recordFields<T>(), &v, j, c);
    }
    static Json write(const T& v, const GameObject* root) { return writeFields(recordFields<T>(), &v, root); }
};

/// References to objects, transforms and components of the same file, by path from its root.
template <class T> struct Codec<Ref<T>> {
    static void read(const Json& j, Ref<T>& v, LoadContext& c) {
        v.reset();
        if (j.is_null()) return;
        if (!j.is_string()) c.fail("expected an object path, found " + jsonTypeName(j));
        std::string path = j.get<std::string>();
        std::string where = c.where();
        Ref<T>* slot = &v;
        c.fixups.push_back([slot, path, where](GameObject* root) {
            GameObject* go = objectAt(root, path);
            if (!go) throw ContentError(where + ": broken reference: no object at \"" + path + "\"");
            if constexpr (std::is_same_v<T, GameObject>) {
                slot->reset(go);
            } else if constexpr (std::is_same_v<T, Transform>) {
                slot->reset(&go->transform());
            } else {
                T* comp = go->getComponent<T>();
                if (!comp)
                    throw ContentError(where + ": broken reference: \"" + path + "\" has no such component");
                slot->reset(comp);
            }
        });
    }
    static Json write(const Ref<T>& v, const GameObject* root) {
        if (!v) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            return pathFrom(root, v.get());
        else
            return pathFrom(root, &v->gameObject());
    }
};

} // namespace lx
