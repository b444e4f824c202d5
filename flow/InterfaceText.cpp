/*
 * Looks up an interface text by key in a cached strings table and fills in its fields. The table
 * is read on first use and again when the content root changes. Reading and lookup run under the
 * lock; the fields are filled in afterwards, on a copy.
 */
#include "flow/InterfaceText.h"

#include "platform/content/Content.h"

#include <mutex>

namespace Code {

namespace {

// The table as read from the content root it came from: tests and tools switch roots.
struct Table {
    std::mutex lock;
    std::string root;
    lx::Json texts;
};

Table& table() {
    static Table t;
    return t;
}

std::string where(std::string_view key) {
    return std::string(kStringsTable) + ".json: " + std::string(key);
}

} // namespace

std::string InterfaceText(std::string_view key,
                          std::initializer_list<std::pair<std::string_view, std::string>> fields) {
    std::string text;
    {
        Table& t = table();
        std::lock_guard<std::mutex> hold(t.lock);
        const std::string root = lx::Content::get().root().string();
        if (t.root != root || t.texts.is_null()) {
            lx::Json read = lx::Content::get().readJson(kStringsTable);
            if (!read.is_object())
                throw lx::ContentError(std::string(kStringsTable) +
                                       ".json: expected an object of interface texts by key, found " +
                                       lx::jsonTypeName(read));
            // Stored only once it is known to be an object: after a bad read the old root stays,
            // so the next call tries again.
            t.texts = std::move(read);
            t.root = root;
        }
        auto it = t.texts.find(std::string(key));
        if (it == t.texts.end())
            throw lx::ContentError(where(key) + ": missing; the interface shows this text, so the strings "
                                                "table must give it");
        if (!it->is_string())
            throw lx::ContentError(where(key) + ": expected text, found " + lx::jsonTypeName(*it));
        text = it->get<std::string>();
    }
    for (const auto& [name, value] : fields) {
        const std::string mark = "{" + std::string(name) + "}";
        // The search resumes behind the inserted value, so a value containing its own mark cannot
        // loop forever: "Level {n}" with n = "7" becomes "Level 7" and goes on from position 7.
        // Marks of later fields are still replaced inside it.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

} // namespace Code
