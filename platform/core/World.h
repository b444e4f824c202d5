#pragma once
// The main loop: time, fixed physics steps, sequences, subsystems and scene reloads.
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace lx {

class World;

/// An engine facility stepped by the main loop (physics, tweens, input, rendering...).
class Subsystem {
  public:
    virtual ~Subsystem() = default;
    /// Lower runs first within each stage.
    virtual int order() const { return 0; }
    /// Frame start: input notices.
    virtual void onFrameBegin(World&) {}
    /// Inside each fixed step, after the components' physics-step calls: the physics step and its notices.
    virtual void onPhysicsStep(World&, float /*dt*/) {}
    /// After sequences resumed: tweens.
    virtual void onLateFrame(World&) {}
    /// Drawing.
    virtual void onRender(World&) {}
    /// Before the scene is torn down for a reload.
    virtual void onSceneTeardown(World&) {}
    /// After the scene objects are freed in a teardown.
    virtual void onSceneCleared(World&) {}
};

/// Runs sequences; one per world.
class CoroutineScheduler {
  public:
    ~CoroutineScheduler();
    CoroutineId start(Component* host, Co co);
    void stop(CoroutineId id);
    void stopAll(Component* host);
    /// Resumes every sequence whose wait is over.
    void resumeDue(double now, long long frame);
    size_t count() const;
    void clear();

    struct Entry;

  private:
    void run(Entry& e);
    void compact();
    std::vector<std::unique_ptr<Entry>> entries_;
    CoroutineId nextId_ = 1;
    int resuming_ = 0;
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world whose frame is running (the most recently made one on this thread).
    static World& current();
    static bool hasCurrent();

    /// Different for every world the process makes, even one made where an old one stood.
    std::uint64_t id() const { return id_; }

    Scene& scene() { return *scene_; }
    Time& time() { return time_; }
    CoroutineScheduler& coroutines() { return coroutines_; }

    /// The subsystem of type T, made on first use.
    template <class T> T& system() {
        auto it = systems_.find(typeid(T));
        if (it != systems_.end()) return static_cast<T&>(*it->second);
        auto s = std::make_unique<T>();
        T& ref = *s;
        addSystem(typeid(T), std::move(s));
        return ref;
    }
    template <class T> T* findSystem() {
        auto it = systems_.find(typeid(T));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    /// Installs a subsystem (replacing one of the same type).
    void addSystem(std::type_index type, std::unique_ptr<Subsystem> s);

    /// This world's record of type T, made on first use: state that two worlds in one process
    /// must not share (instance lookups, layer names, the random generator).
    template <class T> T& state() {
        auto it = states_.find(typeid(T));
        if (it == states_.end()) it = states_.emplace(typeid(T), std::make_shared<T>()).first;
        return *static_cast<T*>(it->second.get());
    }

    /// Makes a world current until the end of the scope (tools and tests that drive several).
    class Enter {
      public:
        explicit Enter(World& w);
        ~Enter();
        Enter(const Enter&) = delete;
        Enter& operator=(const Enter&) = delete;

      private:
        World* previous_;
    };

    /// Runs one frame in which `realDt` real seconds passed.
    void frame(float realDt);
    /// Asks for scene `index` to be loaded at the end of this frame (or at once when no frame runs).
    void loadScene(int index);
    /// Sets how a scene index becomes objects (the content loader installs one).
    void setSceneBuilder(std::function<void(World&, int)> builder) { sceneBuilder_ = std::move(builder); }
    /// Tears the scene down and builds scene `index` now.
    void loadSceneNow(int index);
    /// Scene loads done so far.
    int sceneLoads() const { return sceneLoads_; }

  private:
    const std::vector<Subsystem*>& stageList();
    std::unique_ptr<Scene> scene_;
    Time time_;
    CoroutineScheduler coroutines_;
    std::unordered_map<std::type_index, std::unique_ptr<Subsystem>> systems_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
    std::vector<Subsystem*> ordered_;
    std::vector<Subsystem*> stage_;
    std::function<void(World&, int)> sceneBuilder_;
    double physicsAccumulator_ = 0;
    uint64_t lastPhysicsStep_ = 0;
    int pendingScene_ = -1;
    int sceneLoads_ = 0;
    bool inFrame_ = false;
    World* previous_ = nullptr;
    std::uint64_t id_;
};

/// Shorthands for game code.
inline Scene& scene() {
    return World::current().scene();
}
inline Time& time() {
    return World::current().time();
}

} // namespace lx
