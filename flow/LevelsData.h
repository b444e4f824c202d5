#pragma once
// The level list and the loop level; LevelNo reads and writes the saved progress.
#include "platform/content/Fields.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvix::SOCodes {

/// Levels one list may hold: every start checks each of them, so a long list makes a slow start.
inline constexpr std::size_t kMaxLevels = 1000;
/// UTF-8 bytes of a level's name.
inline constexpr std::size_t kLevelNameBytes = 128;

class LevelsData : public lx::DataAsset {
  public:
    /// Index from which play repeats once the list is exhausted.
    std::int32_t loopLevel = 0;
    /// Names of the level templates under "LevelPrefabs", in play order.
    std::vector<std::string> levels;

    /// The stored progress's levelNo (read from the save store every time; MissingKeyError before boot).
    std::int32_t LevelNo() const;
    /// Stores a new levelNo under "UserData"; a negative number is refused (std::invalid_argument).
    void LevelNo(std::int32_t value);

    /// At most kMaxLevels names of at most kLevelNameBytes.
    static void checkLevels(const std::vector<std::string>& levels, lx::LoadContext& c);

    static void describe(lx::Fields<LevelsData>& f) {
        f("loopLevel", &LevelsData::loopLevel)("levels", &LevelsData::levels, checkLevels);
    }
};

} // namespace Orvix::SOCodes
