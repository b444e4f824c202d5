#pragma once
// What an answer board asks of, or tells, the folders above it: the runners and the screen. Those
// folders register their side from static initialisers; with a side unset the board goes without.
#include <functional>
#include <string>

namespace lx {
class GameObject;
class Transform;
} // namespace lx

namespace Code {

class WordArea;

struct BoardLinks {
    /// Whether the runner of that name is driven by a rival controller.
    static std::function<bool(const std::string& playerName)>& rivalRunner();
    /// The runner of that name, for the camera and the marks that follow it; nullptr when none.
    static std::function<lx::Transform*(const std::string& playerName)>& runnerBody();
    /// A cube reached `board`: the heads-up display redraws the counts.
    static std::function<void(WordArea& board)>& delivered();
    /// Shows "+points" on a point popup object.
    static std::function<void(lx::GameObject& popup, int points)>& showPoints();
};

} // namespace Code
