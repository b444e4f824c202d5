#pragma once
// Loads the player's progress (creating it on the first launch) and raises the boot event.
#include "flow/DataBehaviour.h"

namespace Orvix {

class GameBooter : public DataBehaviour<> {
  public:
    /// Runs once before the first frame, when every subscriber is in place.
    void onStart() override;
};

} // namespace Orvix
