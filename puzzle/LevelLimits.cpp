/*
 * Measures values of a level description against the header's bounds and reports a breach through
 * the load context. A check looks at one value and, when it is out of range, calls fail with a
 * text saying what was wrong. The checks share no state and need no order. The language test is
 * split into a plain predicate, usable without a context, and a check that wraps it.
 */
#include "puzzle/LevelLimits.h"

#include "platform/text/Unicode.h"

#include <algorithm>

namespace Code::Limits {

bool isLanguageTag(const std::string& tag) {
    if (tag.size() > 35) return false;
    size_t start = 0;
    for (size_t part = 0;; ++part) {
        // At the last part find_first_of gives npos, which min turns into the tag's size, and that
        // ends the loop. "az-Latn" splits into 0..2 and 3..7, lengths 2 and 4, and passes; "en-"
        // leaves an empty second part and fails.
        const size_t end = std::min(tag.find_first_of("-_", start), tag.size());
        const size_t n = end - start;
        for (size_t k = start; k < end; ++k) {
            const char ch = tag[k];
            const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
            if (!letter && (part == 0 || ch < '0' || ch > '9')) return false;
        }
        if (part == 0 ? (n < 2 || n > 3) : (n < 1 || n > 8)) return false;
        if (end == tag.size()) return true;
        start = end + 1;
    }
}

void checkFieldSize(const glm::ivec2& size, lx::LoadContext& c) {
    if (size.x > kFieldSide || size.y > kFieldSide)
        c.fail("a field of " + std::to_string(size.x) + " x " + std::to_string(size.y) +
               " is past the limit of " + std::to_string(kFieldSide) + " columns and rows");
    // Both sides can be in range with too many cubes: 64 x 32 gives 2048 and passes, 64 x 33 gives
    // 2112 and fails.
    if (size.x > 0 && size.y > 0 && static_cast<long>(size.x) * size.y > kFieldCubes)
        c.fail("a field of " + std::to_string(size.x) + " x " + std::to_string(size.y) +
               " is past the limit of " + std::to_string(kFieldCubes) + " cubes");
}

void checkWord(const std::string& word, lx::LoadContext& c) {
    // Counted in bytes first: a huge text need not be decoded to be refused.
    if (word.size() > kWordLetters * 4 || lx::text::unitLength(word) > kWordLetters)
        c.fail("the word is longer than the limit of " + std::to_string(kWordLetters) + " letters");
}

void checkLanguage(const std::string& language, lx::LoadContext& c) {
    if (!isLanguageTag(language))
        c.fail("\"" + language + "\" is not a language tag such as \"en\", \"tr\" or \"az-Latn\"");
}

void checkPool(const std::vector<std::string>& pool, lx::LoadContext& c) {
    if (pool.size() > static_cast<std::size_t>(kPoolLetters))
        c.fail("a pool of " + std::to_string(pool.size()) + " letters is past the limit of " +
               std::to_string(kPoolLetters));
    for (std::size_t i = 0; i < pool.size(); ++i)
        if (pool[i].size() > kPoolEntryBytes)
            c.fail("entry " + std::to_string(i) + " is " + std::to_string(pool[i].size()) +
                   " bytes long; a cube shows one letter, at most " + std::to_string(kPoolEntryBytes) +
                   " bytes");
}

void checkDifficulty(const std::int32_t& difficult, lx::LoadContext& c) {
    // kDifficulty is 4096 / 32 = 128, so the longest word at the highest factor just fills the
    // pool.
    if (difficult < 0 || difficult > kDifficulty)
        c.fail(std::to_string(difficult) + " is outside 0.." + std::to_string(kDifficulty));
}

void checkSpacing(const lx::Vec2& space, lx::LoadContext& c) {
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(space.x >= 1 && space.x <= 8 && space.y >= 1 && space.y <= 8))
        c.fail("the spacing between cubes must be 1 to 8 along x and z, not " + std::to_string(space.x) +
               ", " + std::to_string(space.y));
}

void checkName(const std::string& name, lx::LoadContext& c) {
    if (name.size() > kNameBytes)
        c.fail("a name of " + std::to_string(name.size()) + " bytes is past the limit of " +
               std::to_string(kNameBytes));
}

} // namespace Code::Limits
