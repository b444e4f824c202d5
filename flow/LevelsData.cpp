#include "flow/LevelsData.h"

#include "flow/UserData.h"
#include "platform/services/SaveStore.h"

namespace Orvix::SOCodes {

LX_REGISTER_ASSET(LevelsData, "LevelsData")

std::int32_t LevelsData::LevelNo() const {
    return UserData::FromJson(lx::SaveStore::get().load(UserData::kKey)).levelNo;
}

void LevelsData::LevelNo(std::int32_t value) {
    if (value < 0)
        throw std::invalid_argument("a level number cannot be negative (" + std::to_string(value) + ")");
    auto& store = lx::SaveStore::get();
    UserData record = UserData::FromJson(store.load(UserData::kKey));
    record.levelNo = value;
    store.save(UserData::kKey, record.ToJson());
}

} // namespace Orvix::SOCodes
