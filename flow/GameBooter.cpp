/*
 * Ensures a progress record is stored, loads it, writes back a repaired one, then publishes it to
 * the shared configuration and raises the boot event.
 */
#include "flow/GameBooter.h"

#include "flow/OrvixEvents.h"
#include "platform/core/Log.h"
#include "platform/services/SaveStore.h"

namespace Orvix {

LX_REGISTER_COMPONENT(Orvix::GameBooter, "GameBooter")

void GameBooter::onStart() {
    auto& store = lx::SaveStore::get();
    if (!store.hasKey(UserData::kKey)) {
        Data().currentUserData(UserData::Defaults());
        store.save(UserData::kKey, Data().currentUserData().ToJson());
    }
    std::string problem;
    UserData record = UserData::FromJson(store.load(UserData::kKey), &problem);
    if (!problem.empty()) {
        // Store the repaired record so every later read of LevelNo agrees with this boot.
        lx::log::warning(problem + "; continuing from level number " + std::to_string(record.levelNo),
                         &gameObject());
        store.save(UserData::kKey, record.ToJson());
    }
    // Set before BootGame is raised: the level loader's boot handler ignores the record it is
    // passed and reads levelNo from here.
    Data().currentUserData(record);
    OrvixEvents::BootGame(record);
}

} // namespace Orvix
