#pragma once
// Common base of the runner controllers: `input` switches the runner's movement on and off.
#include "flow/DataBehaviour.h"

namespace Code {

class ControllerBase : public Orvix::DataBehaviour<> {
  public:
    ControllerBase() { input = true; }
    /// The runner may move while this is true (the runner clears it while unloading or knocked out).
    bool input = true;
};

} // namespace Code
