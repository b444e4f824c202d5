// The save store's file from the fuzzer: the store opens it, reads the progress, saves,
// and a second open must find exactly what was saved.
#include "flow/UserData.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Log.h"
#include "platform/services/SaveStore.h"

#include <cstdint>

namespace fs = std::filesystem;

namespace {
fs::path g_dir;
constexpr size_t kStoreLimit = 1u << 20; // the store refuses larger files
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lx::log::setEcho(false);
    g_dir = lxfuzz::scratchDir("save");
    // The handler runs at process exit, where an escaping exception would end the program, so the
    // removal reports through an error code. g_dir was constructed earlier, so it still exists
    // when the handler runs.
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_dir, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ec;
    // Each input starts from an empty directory, so a record saved for the previous input cannot
    // be mistaken for one from this file.
    fs::remove_all(g_dir, ec);
    fs::create_directories(g_dir);
    lxfuzz::writeFile(g_dir / "save.json", data, size);

    // What a sound store must hold after opening this file.
    nlohmann::json expected = nlohmann::json::object();
    // Stays false for input that is too large, malformed, too deep or not an object. expected is
    // then still an empty object, so the first comparison loop has nothing to check.
    bool readable = false;
    if (size <= kStoreLimit) {
        try {
            bool tooDeep = false; // the store refuses files nested deeper than this too
            auto j = nlohmann::json::parse(data, data + size,
                                           [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                                               if (depth > 64) tooDeep = true;
                                               return !tooDeep;
                                           });
            readable = j.is_object() && !tooDeep;
            if (readable) expected = std::move(j);
        } catch (const nlohmann::json::exception&) {
        }
    }

    try {
        lx::SaveStore store;
        store.open(g_dir);
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (!store.hasKey(it.key()) || store.load(it.key()) != it.value())
                lxfuzz::finding("a readable record was lost or changed", it.key());
        if (!readable && fs::exists(g_dir / "save.json"))
            lxfuzz::finding("an unreadable save file was left in place", "");

        Orvix::UserData record;
        if (store.hasKey(Orvix::UserData::kKey))
            record = Orvix::UserData::FromJson(store.load(Orvix::UserData::kKey));
        if (record.levelNo < 0) lxfuzz::finding("a negative level number came out of a save", "");
        // The level is changed so that the second open must show the new save rather than the old
        // file. 7 becomes 8, while INT32_MAX goes to 0 because adding one would overflow.
        record.levelNo = record.levelNo == INT32_MAX ? 0 : record.levelNo + 1;
        store.save(Orvix::UserData::kKey, record.ToJson());
        if (!store.lastWriteOk()) lxfuzz::finding("a save to a writable directory failed", "");
        // Only this key is replaced; the other expected records stay, so the second open also
        // shows whether saving one key disturbed them.
        expected[Orvix::UserData::kKey] = record.ToJson();

        lx::SaveStore again;
        again.open(g_dir);
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (!again.hasKey(it.key()) || again.load(it.key()) != it.value())
                lxfuzz::finding("a saved record did not come back", it.key());
    } catch (const std::exception& e) {
        lxfuzz::finding(std::string("an exception escaped the store: ") + typeid(e).name(), e.what());
    }
    lx::log::clear();
    return 0;
}
