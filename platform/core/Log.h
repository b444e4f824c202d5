#pragma once
// Log lines with a level and an optional context object; tests read them back.
#include <exception>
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

/// Runs `step` and logs at error level what escapes it instead of passing it on: an exception's
/// own text, anything else as "unknown error in " and `where`. `context()` gives the object to log
/// with; it is asked only after a failure, since the step may have destroyed the one it had.
template <class Step, class Context>
void failuresLogged(Step&& step, Context&& context, std::string_view where) {
    try {
        step();
    } catch (const std::exception& e) {
        error(e.what(), context());
    } catch (...) {
        error(std::string("unknown error in ").append(where), context());
    }
}
} // namespace log

} // namespace lx
