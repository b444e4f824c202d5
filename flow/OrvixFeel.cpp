#include "flow/OrvixFeel.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#ifdef LEXIRUN_HAVE_ICU
#include <unicode/locid.h>
#include <unicode/unistr.h>
#endif
#include <cctype>

namespace Code {

std::string ToUpperCulture(const std::string& s) {
#ifdef LEXIRUN_HAVE_ICU
    // The language-neutral rules: a tag matches under any language settings of the player.
    std::string out;
    icu::UnicodeString::fromUTF8(s).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
#else
    std::string out = s;
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
#endif
}

OrvixFeedbacks* OrvixFeel::find(const std::string& tag) {
    std::string wanted = ToUpperCulture(tag);
    for (auto& f : feedbacks)
        if (ToUpperCulture(f.tag) == wanted) return &f;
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
