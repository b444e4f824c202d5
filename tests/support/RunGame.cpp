/*
 * Builds one shell command around the game binary, runs it and collects the result. Both streams
 * go to files in a temporary folder, which are read back once the process has ended and then
 * deleted. Input comes from /dev/null, so a run cannot wait for the keyboard.
 */
#include "tests/support/RunGame.h"

#include "tests/support/TestWorld.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace lxtest {

namespace {
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}
} // namespace

std::vector<std::string> GameRun::outLines() const {
    return splitLines(out);
}
std::vector<std::string> GameRun::errLines() const {
    return splitLines(err);
}

std::string shellQuote(const std::string& s) {
    std::string q = "'";
    // A single quote cannot be escaped inside single quotes, so it closes the word, adds an
    // escaped quote and reopens: it's becomes 'it'\''s'.
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

GameRun runGame(const std::string& args, const RunSettings& settings) {
    std::filesystem::path dir = makeTempDir("run");
    std::string cmd = settings.env;
    // Works as a plain shell assignment when env is empty and as an argument when env starts with
    // the env command.
    if (!settings.leakChecks) cmd += " ASAN_OPTIONS=detect_leaks=0";
    cmd += " timeout -s KILL " + std::to_string(settings.timeoutSeconds) + " " + shellQuote(LEXIRUN_BINARY) +
           " " + args + " >" + shellQuote((dir / "out").string()) + " 2>" +
           shellQuote((dir / "err").string()) + " </dev/null";
    int st = std::system(cmd.c_str());
    GameRun r;
    // Signal 9 gives 137 whether the shell reports it as an exit code or dies of it. If system()
    // itself fails, status stays -1.
    if (st != -1) r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = slurp(dir / "out");
    r.err = slurp(dir / "err");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return r;
}

} // namespace lxtest
