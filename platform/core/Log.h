#pragma once
// Log lines with a level and an optional context object; tests read them back.
#include <string>
#include <string_view>
#include <vector>

namespace lx {

class GameObject;

enum class LogLevel { Info, Warning, Error };

/// One logged line as a test sees it.
struct LogLine {
    LogLevel level;
    std::string text;
    std::string context; ///< name of the context object, empty when none
};

namespace log {
/// Logs at information level.
void info(std::string_view text, const GameObject* context = nullptr);
/// Logs at warning level.
void warning(std::string_view text, const GameObject* context = nullptr);
/// Logs at error level.
void error(std::string_view text, const GameObject* context = nullptr);
/// Logs at any level.
void write(LogLevel level, std::string_view text, const GameObject* context = nullptr);
/// Lines logged since the last clear (kept up to a bound so long runs stay small).
const std::vector<LogLine>& lines();
/// Forgets the kept lines.
void clear();
/// Whether lines also go to standard error (on by default).
void setEcho(bool echo);
/// Whether a line with exactly this text was logged since the last clear.
bool contains(std::string_view text);
} // namespace log

} // namespace lx
