/*
 * Fetches the shared game configuration by its current name through the content store.
 */
#include "flow/DataBehaviour.h"
#include "platform/content/Content.h"

namespace Orvix::detail {

std::shared_ptr<SOCodes::GameConfig> LoadGameData() {
    return lx::Content::get().load<SOCodes::GameConfig>(Editor::OrvixConsts::currentGameDataName);
}

} // namespace Orvix::detail
