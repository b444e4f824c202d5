/*
 * Holds a level list to its size limits while it loads, and reads and writes the saved level
 * number. The number is not kept in the asset: both accessors go to the save store, so no copy
 * here can fall out of step.
 */
#include "flow/LevelsData.h"

#include "flow/UserData.h"
#include "platform/services/SaveStore.h"

namespace Orvix::SOCodes {

LX_REGISTER_ASSET(LevelsData, "LevelsData")

void LevelsData::checkLevels(const std::vector<std::string>& levels, lx::LoadContext& c) {
    if (levels.size() > kMaxLevels)
        c.fail("a list of " + std::to_string(levels.size()) + " levels is past the limit of " +
               std::to_string(kMaxLevels));
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].size() > kLevelNameBytes)
            c.fail("the name of level " + std::to_string(i) + " is " + std::to_string(levels[i].size()) +
                   " bytes long; the limit is " + std::to_string(kLevelNameBytes));
}

std::int32_t LevelsData::LevelNo() const {
    return UserData::FromJson(lx::SaveStore::get().load(UserData::kKey)).levelNo;
}

void LevelsData::LevelNo(std::int32_t value) {
    if (value < 0)
        throw std::invalid_argument("a level number cannot be negative (" + std::to_string(value) + ")");
    auto& store = lx::SaveStore::get();
    // Loads the whole record first, so that saving a new levelNo keeps whatever else the record
    // holds.
    UserData record = UserData::FromJson(store.load(UserData::kKey));
    record.levelNo = value;
    store.save(UserData::kKey, record.ToJson());
}

} // namespace Orvix::SOCodes
