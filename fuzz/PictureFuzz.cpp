// A picture file from the fuzzer, named by a template's Image: it loads only with a PNG header
// whose size is within the limits, and is otherwise one error naming the template and the field.
#include "fuzz/FuzzSupport.h"
#include "platform/content/Content.h"
#include "platform/content/FileRead.h"
#include "platform/content/Limits.h"
#include "platform/core/Log.h"

#include <cstdint>

namespace fs = std::filesystem;

namespace {
// Set once at start-up and used by every run; being global, it is also reachable from the exit
// handler, which cannot capture.
fs::path g_root;
// Must match the template written at start-up: its path, the Image at index 0 and the picture
// field.
constexpr std::string_view kLabel = "templates/Pic.json: components[0](Image).picture: ";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lx::log::setEcho(false);
    g_root = lxfuzz::scratchDir("picture");
    fs::create_directories(g_root / "templates");
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before anything loads it.
    std::ofstream(g_root / "templates/Pic.json")
        << R"({"components": [{"type": "Image", "picture": "p.png"}]})";
    lx::Content::get().setRoot(g_root);
    std::atexit([] {
        // With an error code, a failed removal is ignored instead of throwing during exit.
        std::error_code ec;
        fs::remove_all(g_root, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lxfuzz::writeFile(g_root / "p.png", data, size);
    // Comes before the load so that the outcome depends on this input, not on content loaded for
    // an earlier one.
    lx::Content::get().reset();
    try {
        lx::Content::get().loadPrefab("templates/Pic");
        long w = 0, h = 0;
        std::string_view bytes(reinterpret_cast<const char*>(data), size);
        // Reached only when the load succeeded. The size is read again from the raw input, and
        // each side must lie in 1..kPictureSide.
        if (!lx::pngSize(bytes, w, h)) lxfuzz::finding("a picture without a PNG header loaded", "");
        if (w < 1 || h < 1 || w > lx::limits::kPictureSide || h > lx::limits::kPictureSide)
            lxfuzz::finding("a picture past the size limit loaded",
                            std::to_string(w) + " x " + std::to_string(h));
    } catch (const lx::ContentError& e) {
        std::string_view msg = e.what();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (msg.rfind(kLabel, 0) != 0) lxfuzz::finding("message does not name the template and field", msg);
    } catch (const std::exception& e) {
        lxfuzz::finding(std::string("an exception other than ContentError: ") + typeid(e).name(), e.what());
    }
    // Runs share one process, so messages would otherwise pile up from input to input.
    lx::log::clear();
    return 0;
}
