#pragma once
// Names of the configuration asset and where the editor tooling keeps them.
#include <string>

namespace Orvix::Editor {

class OrvixConsts {
  public:
    OrvixConsts() = delete;
    /// Name of the configuration asset that Data loads.
    static inline std::string currentGameDataName = "GameData";
    static constexpr const char* gameDataNamesDBPath = "Assets/Resources/GameDataNames.json";
    static constexpr const char* gameDataPath = "Assets/Resources";
};

} // namespace Orvix::Editor
