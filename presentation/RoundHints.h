#pragma once
// Short hints in a new player's first rounds, each at the moment it matters: the first cube picked
// up, the first letter thrown on the trash, the first full stack. Each is shown once per player (the
// save store keeps which), and only on the first levels.
#include "flow/DataBehaviour.h"
#include "platform/content/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

#include <deque>
#include <set>
#include <string>

namespace Code {

class Transporter;
class WordArea;

class RoundHints : public Orvix::DataBehaviour<> {
  public:
    /// Save-store key of the hints already shown.
    static constexpr const char* kSaveKey = "Hints";

    /// The banner, shown while a hint is up, and its text.
    lx::Ref<lx::GameObject> hintPanel;
    lx::Ref<lx::Text> hintText;
    /// The hints' words.
    std::string pickupHint;
    std::string trashHint;
    std::string fullHint;
    /// Hints come on levels below this number (zero-based: 2 means the first two levels).
    int levels = 2;
    /// Seconds of game time a hint stays up.
    float showSeconds = 4;

    void onCreate() override;
    void onFrame() override;

    /// Names of the hints this player has seen ("pickup", "trash", "full").
    const std::set<std::string>& shown() const { return shown_; }

    static void describe(lx::Fields<RoundHints>& f) {
        f("hintPanel", &RoundHints::hintPanel)("hintText", &RoundHints::hintText)(
            "pickupHint", &RoundHints::pickupHint)("trashHint", &RoundHints::trashHint)(
            "fullHint", &RoundHints::fullHint)("levels", &RoundHints::levels)("showSeconds",
                                                                              &RoundHints::showSeconds);
    }

  private:
    void Want(const std::string& name);
    void FindPlayer();
    const std::string& Words(const std::string& name) const;

    std::set<std::string> shown_;
    std::deque<std::string> queue_;
    std::string showing_;
    double shownAt_ = -1;
    lx::Ref<Transporter> carrier_;
    lx::Ref<WordArea> board_;
};

} // namespace Code
