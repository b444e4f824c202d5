#pragma once
// Runs the lexirun executable as a player or a script would, for the tests that need the real
// process: its exit status and everything it printed, each stream on its own.
#include <string>
#include <vector>

namespace lxtest {

struct GameRun {
    /// Exit status; 128 + n when signal n ended it (a crash, or the time limit).
    int status = -1;
    std::string out, err;
    /// Ended by a signal instead of exiting.
    bool crashed() const { return status >= 128 || status < 0; }
    std::vector<std::string> outLines() const;
    std::vector<std::string> errLines() const;
};

struct RunSettings {
    /// Words put before the command, such as "SDL_VIDEODRIVER=offscreen" or "env -u DISPLAY".
    std::string env;
    /// A run still going after this long is killed, so a hang fails the test instead of the suite.
    int timeoutSeconds = 300;
    /// Off for runs that open a GL driver, which unloads at exit with blocks still held.
    bool leakChecks = true;
};

/// Runs `lexirun <args>`; `args` is shell text, so quote paths that may hold spaces.
GameRun runGame(const std::string& args, const RunSettings& settings = {});
/// `s` as one shell word, whatever it holds.
std::string shellQuote(const std::string& s);

} // namespace lxtest
