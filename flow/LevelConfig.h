#pragma once
// A level's name record.
#include "platform/content/Fields.h"

#include <string>

namespace Orvix::SOCodes {

/// Nothing reads it.
class LevelConfig : public lx::DataAsset {
  public:
    std::string levelName;
    static void describe(lx::Fields<LevelConfig>& f) { f("levelName", &LevelConfig::levelName); }
};

} // namespace Orvix::SOCodes
