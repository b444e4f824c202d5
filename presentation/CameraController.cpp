/*
 * Looks up the camera rig on creation and, at start, passes it with the wired setting to
 * MultiTargetExtensions::DoTo; if either is missing, it logs an error and requests no move.
 */
#include "presentation/CameraController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "presentation/MultiTargetExtensions.h"

namespace Code {

void CameraController::onCreate() {
    multiTarget = getComponent<lx::CameraRig>();
}

void CameraController::onStart() {
    if (!multiTarget) {
        lx::log::error("CameraController: no camera rig on this object", &gameObject());
        return;
    }
    if (!cameraSetting) {
        lx::log::error("CameraController: no camera setting wired", &gameObject());
        return;
    }
    MultiTargetExtensions::DoTo(*multiTarget, *cameraSetting, 1);
}

} // namespace Code

LX_REGISTER_COMPONENT(Code::CameraController, "CameraController")
