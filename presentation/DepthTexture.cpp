#include "presentation/DepthTexture.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace Code {

void DepthTexture::onStart() {
    cam = getComponent<lx::Camera>();
    if (!cam) {
        lx::log::error("DepthTexture: no camera on this object", &gameObject());
        return;
    }
    // Depth only: no normals or motion vectors.
    cam->depthTextureMode = lx::DepthTextureMode::Depth;
}

} // namespace Code

LX_REGISTER_COMPONENT(Code::DepthTexture, "DepthTexture")
