#pragma once
// A small world for tests: fixed frame duration, a private data directory, readable log.
#include "platform/content/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/services/Analytics.h"
#include "platform/services/SaveStore.h"

#include <filesystem>
#include <memory>

namespace lxtest {

class TestWorld {
  public:
    /// `contentRoot` empty: the project's assets folder.
    explicit TestWorld(std::filesystem::path contentRoot = {});
    ~TestWorld();

    lx::World& world() { return *world_; }
    lx::Scene& scene() { return world_->scene(); }
    /// Runs n frames of `dt` real seconds each.
    void step(int n = 1, float dt = 1.0f / 140.0f);
    /// Runs frames until `seconds` of real time passed.
    void advance(double seconds, float dt = 1.0f / 140.0f);
    /// Loads scene 0 of the content (boots the game).
    void boot();
    const std::filesystem::path& dataDir() const { return dataDir_; }
    lx::RecordingAnalytics& analytics() { return *analytics_; }

  private:
    std::filesystem::path dataDir_;
    std::unique_ptr<lx::World> world_;
    std::shared_ptr<lx::RecordingAnalytics> analytics_;
};

/// A fresh temporary directory, removed by the caller.
std::filesystem::path makeTempDir(const std::string& tag);

} // namespace lxtest
