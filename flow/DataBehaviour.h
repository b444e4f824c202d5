#pragma once
// Component bases that reach the shared configuration as Data.
//   class LevelLoader : public Orvix::DataBehaviour<> { ... };            // Data only
//   class Level : public Orvix::DataBehaviour<Level> { ... };             // Data and Level::Instance()
#include "flow/GameConfig.h"
#include "flow/OrvixConsts.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

#include <memory>

namespace Orvix {

namespace detail {
/// Loads the configuration asset named by OrvixConsts::currentGameDataName (ContentError when missing).
std::shared_ptr<SOCodes::GameConfig> LoadGameData();

/// The cache and accessors both bases share.
class DataAccess : public lx::Component {
  public:
    /// The shared configuration; the first call in each component looks it up by name.
    SOCodes::GameConfig& Data() {
        if (!gameData) gameData = LoadGameData();
        return *gameData;
    }
    /// Reloads the configuration into the cache (authoring tools).
    void InspectorInit() { gameData = LoadGameData(); }

  private:
    std::shared_ptr<SOCodes::GameConfig> gameData;
};
} // namespace detail

/// DataBehaviour<> is the plain base; DataBehaviour<T> adds the scene's instance of T.
template <class T = void> class DataBehaviour : public detail::DataAccess {
  public:
    /// The current world's active T (the first one found), cached across calls and reloads;
    /// nullptr if none.
    static T* Instance() {
        if (!lx::World::hasCurrent()) return nullptr;
        lx::Ref<T>& instance = lx::World::current().template state<Cached>().instance;
        if (!instance) instance.reset(lx::scene().template findObjectOfType<T>());
        return instance.get();
    }

  private:
    struct Cached {
        lx::Ref<T> instance;
    };
};

template <> class DataBehaviour<void> : public detail::DataAccess {};

} // namespace Orvix
