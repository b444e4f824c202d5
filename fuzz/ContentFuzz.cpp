// One content file from the fuzzer, loaded through the content loader. Built four times:
// as a data asset, as a template, as the base scene and as a level checked the way the boot
// checks the level list (LX_FUZZ_KIND 0, 1, 2, 3).
// The rest of the project's assets sit beside it, so references to them resolve.
#include "flow/LevelLoader.h"
#include "fuzz/FuzzSupport.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <cstdint>
#include <cstring>

#ifndef LX_FUZZ_KIND
#define LX_FUZZ_KIND 0
#endif

namespace fs = std::filesystem;

namespace {

struct Target {
    const char* file;  ///< where the input is written, inside the content root
    const char* label; ///< how messages must name it
};

#if LX_FUZZ_KIND == 0
constexpr Target kTarget{"data/Fuzz.json", "data/Fuzz.json"};
#elif LX_FUZZ_KIND == 1
constexpr Target kTarget{"templates/Fuzz.json", "templates/Fuzz.json"};
#elif LX_FUZZ_KIND == 2
constexpr Target kTarget{"scenes/Main.json", "scenes/Main.json"};
#else
constexpr Target kTarget{"LevelPrefabs/Fuzz.json", "LevelPrefabs/Fuzz.json"};
#endif

fs::path g_root;

void load() {
    auto& content = lx::Content::get();
    content.reset();
#if LX_FUZZ_KIND == 0
    content.loadAsset("Fuzz");
#elif LX_FUZZ_KIND == 1
    content.loadPrefab("templates/Fuzz");
#elif LX_FUZZ_KIND == 2
    // The real build: objects are created and enabled as at a boot, but no frame runs.
    lx::World world;
    content.attach(world);
    world.loadSceneNow(0);
#else
    // Every problem is one line naming the level's file; the check itself never throws.
    for (const std::string& p : Code::Base::LevelLoader::CheckLevel("Fuzz")) {
        std::string_view msg = p;
        auto rest = msg.substr(msg.find(": ") == std::string_view::npos ? 0 : msg.find(": ") + 2);
        if (rest.rfind(kTarget.label, 0) != 0) lxfuzz::finding("a level problem does not name the file", msg);
        if (msg.find('\n') != std::string_view::npos)
            lxfuzz::finding("a level problem spans several lines", msg);
    }
#endif
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lx::log::setEcho(false);
    g_root = lxfuzz::scratchDir("content");
    fs::copy(LEXIRUN_CONTENT_DIR, g_root, fs::copy_options::recursive);
    fs::create_directories(g_root / "templates");
    lx::Content::get().setRoot(g_root);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_root, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lxfuzz::writeFile(g_root / kTarget.file, data, size);
    try {
        load();
        if (std::getenv("LX_FUZZ_VERBOSE")) std::fprintf(stderr, "loaded\n");
    } catch (const lx::ContentError& e) {
        std::string_view msg = e.what();
        if (std::getenv("LX_FUZZ_VERBOSE")) std::fprintf(stderr, "rejected: %s\n", e.what());
        // One clear line that says which file is at fault.
        if (msg.rfind(kTarget.label, 0) != 0) lxfuzz::finding("message does not start with the file", msg);
        if (msg.find('\n') != std::string_view::npos) lxfuzz::finding("message spans several lines", msg);
    } catch (const std::exception& e) {
        lxfuzz::finding(std::string("an exception other than ContentError: ") + typeid(e).name(), e.what());
    }
    lx::log::clear();
    return 0;
}
