#pragma once
// Authored content: data assets, templates and scenes as JSON under one content root. The field
// declarations that component headers use are in Fields.h.
#include "platform/content/Fields.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lx {

class World;

/// The content root and the caches of loaded assets and templates (they outlive scene reloads).
class Content {
  public:
    static Content& get();

    /// Sets the content root (defaults to the built-in assets folder).
    void setRoot(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }
    /// File of a content name; refuses names that would leave the root.
    std::filesystem::path resolve(std::string_view name, std::string_view extension = ".json") const;
    bool exists(std::string_view name, std::string_view extension = ".json") const;
    /// Reads and parses a JSON file of the content root.
    Json readJson(std::string_view name) const;

    /// The data asset of this name (data/<name>.json); the same object for the same name.
    std::shared_ptr<DataAsset> loadAsset(std::string_view name);
    template <class T> std::shared_ptr<T> load(std::string_view name) {
        auto a = loadAsset(name);
        auto t = std::dynamic_pointer_cast<T>(a);
        if (!t) throw ContentError("data/" + std::string(name) + ".json: is not of the expected type");
        return t;
    }
    /// The template at this path (<path>.json); checked by a trial build on first load.
    PrefabRef loadPrefab(std::string_view path);
    /// A template made from JSON in memory (tests, tools).
    PrefabRef prefabFromJson(Json doc, std::string name);
    /// Makes loadPrefab(path) return `prefab` (a level built in memory by a tool or a benchmark).
    void addPrefab(std::string path, PrefabRef prefab) {
        given_.insert(path);
        prefabs_[std::move(path)] = std::move(prefab);
    }
    /// Whether the template at this path is held parsed (loaded or added, not forgotten since).
    bool holdsPrefab(std::string_view path) const { return prefabs_.find(path) != prefabs_.end(); }
    /// Lets go of a template read from its file, so the memory of its parsed form is freed once
    /// nothing else holds it; the next loadPrefab reads and checks the file again. Templates given
    /// by addPrefab stay (they have no file to come back from).
    void forgetPrefab(std::string_view path);
    /// Scene files by index; index 0 is "scenes/Main".
    const std::vector<std::string>& scenes() const { return scenes_; }
    /// Scene `index` as a template of its objects, with every template it uses loaded and checked
    /// by a trial build (its layer names take effect); what buildScene builds.
    PrefabRef loadScene(int index);
    /// Builds scene `index` into the world's (empty) scene.
    void buildScene(World& world, int index);
    /// Installs buildScene as the world's scene builder.
    void attach(World& world);
    /// Forgets every cached asset and template (tests and a new content root).
    void reset();

    /// Writes an object tree as template JSON (authoring tools).
    static Json serialize(const GameObject& root);

  private:
    std::filesystem::path root_;
    std::map<std::string, std::shared_ptr<DataAsset>, std::less<>> assets_;
    std::map<std::string, PrefabRef, std::less<>> prefabs_;
    std::set<std::string, std::less<>> given_;
    std::vector<std::string> scenes_{"scenes/Main"};
    std::vector<std::string> loading_;
};

} // namespace lx
