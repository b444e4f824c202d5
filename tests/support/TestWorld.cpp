/*
 * Builds a repeatable world for a test: quiet empty log, fixed random seed, private save folder
 * and recorded analytics. These globals are set before the World is created and content attached,
 * so it starts from known state. Because they are process-wide, two TestWorlds should not be alive
 * together.
 */
#include "tests/support/TestWorld.h"

#include "platform/content/Content.h"
#include "platform/core/Random.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace lxtest {

std::filesystem::path makeTempDir(const std::string& tag) {
    // A new folder of a name no one could have chosen before us, made ours alone (mode 0700).
    std::string tmpl = (std::filesystem::temp_directory_path() / ("lexirun-" + tag + "-XXXXXX")).string();
    // mkdtemp writes the final name over the X characters in place, so tmpl is the real path
    // afterwards.
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot make a temporary folder " + tmpl + ": " + std::strerror(errno));
    return tmpl;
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
    // The world goes first, while its analytics sink and data folder still exist.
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
    // Rounds to the nearest whole frame: 0.04 s at 1/140 s is 5.6, so 6 frames run.
    int n = static_cast<int>(seconds / dt + 0.5);
    step(n, dt);
}

void TestWorld::boot() {
    world_->loadSceneNow(0);
}

} // namespace lxtest
