// An existing level file from the fuzzer, read the way the authoring tool updates it: what it
// says is read field by field and checked against the size limits, with one clear error when
// anything is off, never another exception, and never a plan past a limit.
#include "fuzz/FuzzSupport.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/text/Unicode.h"
#include "puzzle/LevelAuthoring.h"
#include "puzzle/LevelLimits.h"

#include <cstdint>

namespace au = Code::Authoring;
namespace lim = Code::Limits;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lx::log::setEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool tooDeep = false;
    lx::Json doc = lx::Json::parse(
        data, data + size,
        [&](int depth, lx::Json::parse_event_t, lx::Json&) {
            if (depth > 512) tooDeep = true;
            return !tooDeep;
        },
        false);
    if (doc.is_discarded() || tooDeep || !au::isLevel(doc)) return 0;
    try {
        au::LevelPlan plan = au::readLevel(doc);
        if (plan.runners.empty()) plan.runners = {{"player", ""}};
        au::validate(plan);
        const long long pool =
            static_cast<long long>(lx::text::unitLength(plan.word)) * plan.difficulty + plan.randomLetters;
        if (plan.size.x > lim::kFieldSide || plan.size.y > lim::kFieldSide ||
            static_cast<long long>(plan.size.x) * plan.size.y > lim::kFieldCubes ||
            pool > lim::kPoolLetters || plan.question.size() > lim::kQuestionBytes ||
            plan.runners.size() > lim::kRunners)
            lxfuzz::finding("a plan past a size limit was accepted", plan.word);
    } catch (const au::AuthoringError& e) {
        if (std::string_view(e.what()).empty()) lxfuzz::finding("an empty error", "");
    } catch (const std::exception& e) {
        lxfuzz::finding(std::string("an exception other than AuthoringError: ") + typeid(e).name(), e.what());
    }
    lx::log::clear();
    return 0;
}
