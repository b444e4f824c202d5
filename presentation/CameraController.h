#pragma once
// Glides the camera rig on its object from the scene's framing to a designer's camera setting.
#include "flow/CameraSetting.h"
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/graphics/CameraRig.h"

#include <memory>

namespace Code {

class CameraController : public lx::Component {
  public:
    std::shared_ptr<Orvix::SOCodes::CameraSetting> cameraSetting;

    static void describe(lx::Fields<CameraController>& f) {
        f("cameraSetting", &CameraController::cameraSetting);
    }

    void onCreate() override;
    void onStart() override;

  private:
    lx::Ref<lx::CameraRig> multiTarget;
};

} // namespace Code
