#pragma once
// Makes the camera on its object render a depth texture, which fog and contact shadows read.
#include "platform/content/Fields.h"
#include "platform/core/Component.h"
#include "platform/graphics/Camera.h"

namespace Code {

class DepthTexture : public lx::Component {
  public:
    static void describe(lx::Fields<DepthTexture>&) {}
    void onStart() override;

  private:
    lx::Ref<lx::Camera> cam;
};

} // namespace Code
