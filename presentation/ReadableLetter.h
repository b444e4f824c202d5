#pragma once
// Shows a cube's letter on one face only: the one turned most towards the camera that nothing
// stands on. A letter on every face reads double in a dense field ("G/G"), half hidden by the
// cube in front.
#include "platform/content/Content.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/TextMesh.h"

#include <vector>

namespace Code {

class ReadableLetter : public lx::Component {
  public:
    static void describe(lx::Fields<ReadableLetter>&) {}

    void onStart() override;
    /// Runs after the camera has moved for this frame (the rig stands earlier in the scene).
    void onFrame() override;

    /// The label shown now, or nullptr before the first frame.
    const lx::TextMesh* shown() const { return shown_.get(); }

  private:
    std::vector<lx::Ref<lx::TextMesh>> labels_;
    std::vector<float> alphas_;
    lx::Ref<lx::TextMesh> shown_;
};

} // namespace Code
