#pragma once
// Sub-commands of the lexirun executable ("author", "sim", ...) and the window runner,
// each registered from its own file so that main.cpp stays a dispatcher.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace app {

/// Seconds of game time per frame the game and the simulator accept: shorter frames make a round
/// take forever, longer ones step the physics too coarsely for knock-outs and deliveries.
inline constexpr float kMinFrameDt = 0.001f;
inline constexpr float kMaxFrameDt = 0.1f;
inline bool frameDtAllowed(float dt) {
    return dt >= kMinFrameDt && dt <= kMaxFrameDt;
}

/// A sub-command gets the arguments after its name and returns the exit status.
using Command = std::function<int(std::vector<std::string> args)>;

inline std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> c;
    return c;
}

/// Registers a sub-command; use from a static initialiser.
inline bool registerCommand(const std::string& name, Command c) {
    commands()[name] = std::move(c);
    return true;
}

} // namespace app
