// The shared table of upper case and letters, run by node on the web build's own code (which has
// no Unicode library), so the page maps text as the native game does. Exits 1 on a difference.
#include "platform/text/Unicode.h"
#include "tests/platform/TextCases.h"

#include <cstdio>
#include <string>

int main() {
    int wrong = 0, cases = 0;
    auto expect = [&](bool ok, std::string_view in, const char* what) {
        if (!ok) {
            ++wrong;
            std::printf("FAIL: \"%.*s\": %s\n", static_cast<int>(in.size()), in.data(), what);
        }
    };
    for (const textcases::Case& c : textcases::kCases) {
        ++cases;
        expect(lx::text::toUpper(c.in) == c.upper, c.in, "upper case");
        expect(lx::text::toUpper(c.in, "tr") == c.turkish, c.in, "upper case in Turkish");
        expect(lx::text::allLetters(c.in) == c.letters, c.in, "letters");
    }
    std::printf("%d of %d texts mapped as natively\n", cases - wrong, cases);
    return wrong ? 1 : 0;
}
