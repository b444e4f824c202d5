/*
 * Collects log lines in one process-wide list and echoes them to standard error while that is
 * switched on. The level functions all go through write(), and reading, searching and clearing
 * work on the same list.
 */
#include "platform/core/Log.h"

#include "platform/core/GameObject.h"

#include <cstdio>

namespace lx::log {

namespace {
std::vector<LogLine>& store() {
    static std::vector<LogLine> s;
    return s;
}
bool gEcho = true;
constexpr size_t kMaxKept = 10000;
} // namespace

void write(LogLevel level, std::string_view text, const GameObject* context) {
    // Copies the text and the object's name, so the line stays valid after both are gone.
    LogLine line{level, std::string(text), context ? context->name() : std::string()};
    if (gEcho) {
        const char* tag = level == LogLevel::Error     ? "error"
                          : level == LogLevel::Warning ? "warning"
                                                       : "info";
        if (line.context.empty())
            std::fprintf(stderr, "[%s] %s\n", tag, line.text.c_str());
        else
            std::fprintf(stderr, "[%s] %s (%s)\n", tag, line.text.c_str(), line.context.c_str());
    }
    auto& s = store();
    // At 10000 lines the oldest 5000 go in one erase, so the shifting is not paid on each write;
    // the new line then makes 5001.
    if (s.size() >= kMaxKept) s.erase(s.begin(), s.begin() + kMaxKept / 2);
    s.push_back(std::move(line));
}

void info(std::string_view t, const GameObject* c) {
    write(LogLevel::Info, t, c);
}
void warning(std::string_view t, const GameObject* c) {
    write(LogLevel::Warning, t, c);
}
void error(std::string_view t, const GameObject* c) {
    write(LogLevel::Error, t, c);
}
const std::vector<LogLine>& lines() {
    return store();
}
void clear() {
    store().clear();
}
void setEcho(bool e) {
    gEcho = e;
}
bool contains(std::string_view text) {
    for (auto& l : store())
        if (l.text == text) return true;
    return false;
}

} // namespace lx::log
