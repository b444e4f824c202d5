#pragma once
// Plays the object's designer-authored feedback bundles by text tag.
#include "flow/DataBehaviour.h"
#include "platform/content/Fields.h"
#include "platform/core/Ref.h"
#include "platform/feedback/FeedbackPlayer.h"

#include <string>
#include <utility>
#include <vector>

namespace Code {

/// A bundle under the tag it is played by.
struct OrvixFeedbacks {
    std::string tag;
    lx::Ref<lx::FeedbackPlayer> feedbacks;

    static void describe(lx::Fields<OrvixFeedbacks>& f) {
        f("tag", &OrvixFeedbacks::tag);
        f("feedbacks", &OrvixFeedbacks::feedbacks);
    }
};

class OrvixFeel : public Orvix::DataBehaviour<> {
  public:
    /// Tagged bundles in the designer's order; the first match wins.
    std::vector<OrvixFeedbacks> feedbacks;

    /// Icon name for authoring tools.
    std::string EditorIconPath() const { return "orvix"; }

    /// Plays the bundle whose tag matches, ignoring letter case; logs an error when none does.
    void Play(const std::string& tag);
    /// Resets that bundle to its initial state.
    void Revert(const std::string& tag);

    static void describe(lx::Fields<OrvixFeel>& f) { f("feedbacks", &OrvixFeel::feedbacks); }

  private:
    OrvixFeedbacks* find(const std::string& tag);
    // Each bundle's tag as last seen and upper-cased, so a play does not map every tag again.
    std::vector<std::pair<std::string, std::string>> upperTags_;
};

} // namespace Code
