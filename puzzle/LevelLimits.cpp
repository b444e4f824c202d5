#include "puzzle/LevelLimits.h"

#include "puzzle/TextUnits.h"

namespace Code::Limits {

void checkFieldSize(const glm::ivec2& size, lx::LoadContext& c) {
    if (size.x > kFieldSide || size.y > kFieldSide)
        c.fail("a field of " + std::to_string(size.x) + " x " + std::to_string(size.y) +
               " is past the limit of " + std::to_string(kFieldSide) + " columns and rows");
    if (size.x > 0 && size.y > 0 && static_cast<long>(size.x) * size.y > kFieldCubes)
        c.fail("a field of " + std::to_string(size.x) + " x " + std::to_string(size.y) +
               " is past the limit of " + std::to_string(kFieldCubes) + " cubes");
}

void checkWord(const std::string& word, lx::LoadContext& c) {
    // Counted in bytes first: a huge text need not be decoded to be refused.
    if (word.size() > kWordLetters * 4 || Text::unitLength(word) > kWordLetters)
        c.fail("the word is longer than the limit of " + std::to_string(kWordLetters) + " letters");
}

} // namespace Code::Limits
