#include "tests/support/TestWorld.h"

#include "platform/content/Content.h"
#include "platform/core/Random.h"

#include <atomic>
#include <unistd.h>

namespace lxtest {

std::filesystem::path makeTempDir(const std::string& tag) {
    static std::atomic<int> counter{0};
    auto p = std::filesystem::temp_directory_path() /
             ("lexirun-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

TestWorld::TestWorld(std::filesystem::path contentRoot) {
    lx::log::setEcho(false);
    lx::log::clear();
    lx::random::seed(12345);
    dataDir_ = makeTempDir("data");
    lx::SaveStore::get().open(dataDir_);
    analytics_ = std::make_shared<lx::RecordingAnalytics>();
    lx::analytics::setSink(analytics_);
    if (!contentRoot.empty())
        lx::Content::get().setRoot(contentRoot);
    else if (lx::Content::get().root() != LEXIRUN_CONTENT_DIR)
        lx::Content::get().setRoot(LEXIRUN_CONTENT_DIR);
    world_ = std::make_unique<lx::World>();
    lx::Content::get().attach(*world_);
}

TestWorld::~TestWorld() {
    world_.reset();
    lx::analytics::setSink(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

void TestWorld::step(int n, float dt) {
    for (int i = 0; i < n; ++i)
        world_->frame(dt);
}

void TestWorld::advance(double seconds, float dt) {
    int n = static_cast<int>(seconds / dt + 0.5);
    step(n, dt);
}

void TestWorld::boot() {
    world_->loadSceneNow(0);
}

} // namespace lxtest
