#pragma once
// Keeps its object alive across scene reloads: one persistent copy per authored object. Objects are
// known by the content they were built from, not by name, so two objects named alike both stay;
// the copy a reload builds of a kept object is removed before any of its components runs a step.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace Orvix::Utils {

class DontDestroy : public lx::Component {
  public:
    void onCreate() override;
    /// The name path it was placed under ("UI/Music"), for messages.
    const std::string& Key() const { return key_; }
    /// Whether this is the kept copy.
    bool IsKept() const { return instance.get() == this; }

  private:
    lx::Ref<DontDestroy> instance;
    std::string key_;
};

} // namespace Orvix::Utils
