#include "flow/OrvixFeel.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/text/Unicode.h"

namespace Code {

OrvixFeedbacks* OrvixFeel::find(const std::string& tag) {
    // Tags name feedback in code and content alike: the language-neutral upper case, whatever the
    // level's or the player's language.
    const std::string wanted = lx::text::toUpper(tag);
    upperTags_.resize(feedbacks.size());
    for (size_t i = 0; i < feedbacks.size(); ++i) {
        auto& [seen, upper] = upperTags_[i];
        if (seen != feedbacks[i].tag) {
            seen = feedbacks[i].tag;
            upper = lx::text::toUpper(seen);
        }
        if (upper == wanted) return &feedbacks[i];
    }
    lx::log::error(name() + " tag not match = " + tag, &gameObject());
    return nullptr;
}

void OrvixFeel::Play(const std::string& tag) {
    if (auto* f = find(tag); f && f->feedbacks) f->feedbacks->play();
}

void OrvixFeel::Revert(const std::string& tag) {
    if (auto* f = find(tag); f && f->feedbacks) f->feedbacks->reset();
}

LX_REGISTER_COMPONENT(Code::OrvixFeel, "OrvixFeel")

} // namespace Code
