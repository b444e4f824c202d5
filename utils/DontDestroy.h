#pragma once
// Keeps its object alive across scene reloads: one persistent copy per placed object.
// A placed object is known by its name path in the scene ("UI/Music"); when a reload builds
// it again while the kept copy still lives, the new copy removes itself.
#include "platform/content/Content.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace Orvix::Utils {

class DontDestroy : public lx::Component {
  public:
    void onCreate() override;
    /// The name path this object is kept under.
    const std::string& Key() const { return key_; }
    /// Whether this is the kept copy (false for a duplicate that is being removed).
    bool IsKept() const { return instance.get() == this; }

  private:
    lx::Ref<DontDestroy> instance;
    std::string key_;
};

} // namespace Orvix::Utils
