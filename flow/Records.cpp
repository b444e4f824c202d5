// Registration of the configuration records that have no source file of their own.
#include "flow/CameraSetting.h"
#include "flow/GameConfig.h"
#include "flow/LevelConfig.h"
#include "flow/UserInput.h"

namespace Orvix::SOCodes {
LX_REGISTER_ASSET(GameConfig, "GameConfig")
LX_REGISTER_ASSET(UserInput, "UserInput")
LX_REGISTER_ASSET(CameraSetting, "CameraSetting")
LX_REGISTER_ASSET(LevelConfig, "LevelConfig")
} // namespace Orvix::SOCodes
